/*
 * Carries the program's requests to the desktop through Qt Widgets: file dialogs, message boxes,
 * the desktop's opener and a help window. The dialogs block until they are answered and hand back
 * plain values, so callers see no Qt box types. The help window is the one piece of state: it is
 * built at the first request, shown again at later ones, and reads its manual from the compiled-in
 * resources, which are therefore registered first.
 */
#include "app/QtPlatform.h"

#include "MorvantVersion.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

const char* const kManualUrl = "qrc:/help/manual.html";

// Resource initialisers must be called from the global namespace.
static void InitMorvantResources() { Q_INIT_RESOURCE(morvantm); }

void InitResources()
{
    // The initialiser of a function static runs once, at the first call, also when threads race
    // for it. The comma expression gives the void call a value to store.
    static const bool done = (InitMorvantResources(), true);
    (void)done;
}

QString QtPlatform::GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter)
{
    // Qt gives a null string when the user cancels, so an empty result means that no file was
    // chosen.
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtPlatform::GetSaveFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                                    const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggestion, filter);
}

void QtPlatform::Message(QWidget* parent, const QString& text, const QString& caption, MessageKind kind)
{
    QMessageBox box(kind == MessageKind::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, caption, text,
                    QMessageBox::Ok, parent);
    box.exec();
}

UnsavedAnswer QtPlatform::AskUnsaved(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Save);
    // Escape and the close box then count as Cancel, so changes are given up only by pressing
    // Discard.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedAnswer::Save;
    case QMessageBox::Discard:
        return UnsavedAnswer::Discard;
    default:
        return UnsavedAnswer::Cancel;
    }
}

bool QtPlatform::OpenInEditor(const QString& path)
{
    // The desktop's opener receives the URL as a single argument; no shell sees the name.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void QtPlatform::ShowHelp(QWidget* parent)
{
    InitResources();
    // The guarded pointer turns null when the parent destroys the window, and the next request
    // builds a new one. Closing merely hides the window, so it is reused.
    if (!m_help) {
        auto* window = new QDialog(parent);
        window->setWindowTitle(QStringLiteral("MorvantM Help"));
        window->setModal(false);
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("HelpBrowser"));
        browser->setOpenExternalLinks(true);
        browser->setSource(QUrl(QString::fromLatin1(kManualUrl)));
        auto* version = new QLabel(QStringLiteral("MorvantM %1").arg(QStringLiteral(MORVANT_VERSION)), window);
        version->setObjectName(QStringLiteral("HelpVersion"));
        version->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
        // A Close button has the reject role, so it is rejected, not accepted, that fires.
        QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(version);
        bottom->addWidget(buttons, 1);
        auto* layout = new QVBoxLayout(window);
        layout->addWidget(browser);
        layout->addLayout(bottom);
        window->resize(720, 640);
        m_help = window;
    }
    // Every request shows the manual from its contents.
    if (auto* browser = m_help->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser")))
        browser->setSource(QUrl(QString::fromLatin1(kManualUrl)));
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}
