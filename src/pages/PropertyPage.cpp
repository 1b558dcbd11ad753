/*
 * The common base of the pages: it moves values between boxes and fields, shows a recorded picture
 * and saves it, and finds the page size a picture needs. The Ddx methods register closures that
 * UpdateData later runs, to check and load the boxes or to show the fields. Painting goes through
 * a cached image that is extended as a drawing grows, and a serial number tells the cache when
 * another drawing has been put on show.
 */
#include "pages/PropertyPage.h"

#include "gui/Platform.h"
#include "model/data/TokenReader.h"
#include "render/PaintDisplayList.h"
#include "render/SaveDisplayList.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>

#include <cstdio>
#include <exception>

// Fifteen significant digits keep typed decimals as typed: 0.1 shows as 0.1, where seventeen would
// show 0.10000000000000001. The longest result is far shorter than the buffer.
QString FormatNumber(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return QString::fromLatin1(buf);
}

CPropertyPage::CPropertyPage(const QString& title, RunState& state, Platform& platform, QWidget* parent)
    : QWidget(parent), m_title(title), m_state(state), m_platform(platform),
      m_picture(std::make_unique<DisplayList>(ClientSize{0, 0}))
{
    // Points at an empty picture from the start, so painting and saving need no null test.
    m_showing = m_picture.get();
}

CPropertyPage::~CPropertyPage() = default;

// An exchange holds the control, its label and three closures: check, load and show. They keep a
// reference to the field, which must therefore live as long as the exchange is used. Text has
// nothing to check, so it reports no error.
void CPropertyPage::DdxText(QLineEdit* edit, std::string& field)
{
    m_exchange.push_back({edit,
                          {},
                          [] { return std::optional<QString>(); },
                          [edit, &field] { field = edit->text().toStdString(); },
                          [edit, &field] { edit->setText(QString::fromStdString(field)); }});
}

void CPropertyPage::DdxText(QPlainTextEdit* edit, std::string& field)
{
    // The coil report comes with CR LF line ends; the box shows plain lines.
    m_exchange.push_back({edit,
                          {},
                          [] { return std::optional<QString>(); },
                          [edit, &field] { field = edit->toPlainText().toStdString(); },
                          [edit, &field] {
                              // The conversion is one way: after a load the field itself has plain
                              // line feeds.
                              QString text = QString::fromStdString(field);
                              text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                              edit->setPlainText(text);
                          }});
}

// The check and the load parse the same trimmed text, but the check leaves the field alone, so
// UpdateData can test all boxes before it changes a field.
void CPropertyPage::DdxDouble(QLineEdit* edit, double& field, const QString& label)
{
    auto parse = [edit](double& v) { return ParseReal(edit->text().trimmed().toStdString(), v); };
    m_exchange.push_back({edit, label,
                          [edit, parse, label]() -> std::optional<QString> {
                              double v = 0;
                              if (parse(v))
                                  return std::nullopt;
                              return QStringLiteral(
                                         "%1: \"%2\" is not a number.\nEnter a number such as 30, -2.5 or 1e-3.")
                                  .arg(label, edit->text());
                          },
                          [parse, &field] {
                              // Parsed into a temporary, so text that does not parse leaves the
                              // field's old value.
                              double v = 0;
                              if (parse(v))
                                  field = v;
                          },
                          [edit, &field] { edit->setText(FormatNumber(field)); }});
}

void CPropertyPage::DdxInt(QLineEdit* edit, int& field, const QString& label)
{
    auto parse = [edit](int& v) { return ParseInt(edit->text().trimmed().toStdString(), v); };
    m_exchange.push_back({edit, label,
                          [edit, parse, label]() -> std::optional<QString> {
                              int v = 0;
                              if (parse(v))
                                  return std::nullopt;
                              return QStringLiteral(
                                         "%1: \"%2\" is not a whole number.\nEnter a whole number such as 12.")
                                  .arg(label, edit->text());
                          },
                          [parse, &field] {
                              int v = 0;
                              if (parse(v))
                                  field = v;
                          },
                          [edit, &field] { edit->setText(QString::number(field)); }});
}

void CPropertyPage::DdxRadio(QButtonGroup* group, int& field)
{
    // A button group is not a widget, so there is no control to record. The field is the position
    // in buttons(), not the button's id, so ids and adding order should agree where both are used.
    // With no button checked the field stays as it was, and a field out of range checks none.
    m_exchange.push_back({nullptr,
                          {},
                          [] { return std::optional<QString>(); },
                          [group, &field] {
                              const auto buttons = group->buttons();
                              for (int i = 0; i < buttons.size(); ++i)
                                  if (buttons[i]->isChecked())
                                      field = i;
                          },
                          [group, &field] {
                              const auto buttons = group->buttons();
                              if (field >= 0 && field < buttons.size())
                                  buttons[field]->setChecked(true);
                          }});
}

void CPropertyPage::DdxCheck(QCheckBox* box, int& field)
{
    // A nonzero field shows as ticked but loads back as 1, so code that compares with 1 works
    // after a load.
    m_exchange.push_back({box,
                          {},
                          [] { return std::optional<QString>(); },
                          [box, &field] { field = box->isChecked() ? 1 : 0; },
                          [box, &field] { box->setChecked(field != 0); }});
}

void CPropertyPage::DdxChoice(QComboBox* box, int& field)
{
    // A combo box with nothing selected has index -1, which is loaded as 0, the first choice.
    m_exchange.push_back({box,
                          {},
                          [] { return std::optional<QString>(); },
                          [box, &field] { field = box->currentIndex() < 0 ? 0 : box->currentIndex(); },
                          [box, &field] { box->setCurrentIndex(field); }});
}

// Loading takes two passes, all checks before the first load, so one bad entry leaves the whole
// set of fields at its old values. The first error is reported and ends the call with false.
// Showing has no check and returns true.
bool CPropertyPage::UpdateData(bool load)
{
    if (!load) {
        for (auto& x : m_exchange)
            x.show();
        return true;
    }
    for (auto& x : m_exchange) {
        if (auto error = x.check()) {
            m_platform.Message(this, *error, m_title, MessageKind::Warning);
            // The cast gives null for a missing control or one that is no line edit, and the focus
            // then stays where it is.
            if (auto* edit = qobject_cast<QLineEdit*>(x.control)) {
                edit->setFocus(Qt::OtherFocusReason);
                edit->selectAll();
            }
            return false;
        }
    }
    for (auto& x : m_exchange)
        x.load();
    return true;
}

// The old picture is destroyed here, so m_showing must be set again before the next paint. The new
// serial forces a full repaint even if the new list happens to have the old one's version.
void CPropertyPage::SetPicture(std::unique_ptr<DisplayList> picture)
{
    m_picture = std::move(picture);
    m_showing = m_picture.get();
    ++m_showingSerial;
    update();
}

// The drawing is not owned: its owner must keep it alive until another is shown, or null brings
// back the page's own picture.
void CPropertyPage::ShowDrawing(const DisplayList* drawing)
{
    m_showing = drawing ? drawing : m_picture.get();
    ++m_showingSerial;
    update();
}

void CPropertyPage::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    // The cache is kept in device pixels: a page of 800 by 600 at a ratio of 1.5 needs 1200 by
    // 900.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const std::uint64_t version = m_showing->Version();
    const bool sameCanvas =
        m_cacheSerial == m_showingSerial && m_cache.size() == pixels && m_cache.devicePixelRatio() == dpr;
    if (!sameCanvas || m_cacheVersion != version) {
        QElapsedTimer clock;
        clock.start();
        // A picture that has only grown since it was painted (a run drawing) gets its new
        // operations painted on: the window thread's time then follows what is new, not the
        // whole picture, however large it has grown.
        const bool grown = sameCanvas && m_showing->Count() >= m_cacheCount;
        // Fewer operations than were already painted means the list was started again, so the
        // cache is too. Image, count and painting state are reset together, because the state
        // carries over from one batch to the next.
        if (!grown) {
            m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_cache.setDevicePixelRatio(dpr);
            m_cache.fill(Qt::transparent);
            m_cacheCount = 0;
            m_cacheState = {};
        }
        std::uint64_t opsVersion = 0;
        // With 1000 operations painted and 1040 now recorded, this fetches 40. OpsFrom also gives
        // the version that belongs to them; storing that one, not the version read earlier, lets
        // operations added in between be noticed correctly.
        const std::vector<DrawOp> ops = m_showing->OpsFrom(m_cacheCount, &opsVersion);
        QPainter cachePainter(&m_cache);
        // A painter on an image does not take the widget's font by itself, and LabelSize measures
        // with the widget's font.
        cachePainter.setFont(font());
        PaintDisplayListFrom(cachePainter, ops, m_cacheState);
        cachePainter.end();
        m_cacheCount += ops.size();
        m_cacheSerial = m_showingSerial;
        m_cacheVersion = opsVersion;
        m_replayMs = clock.elapsed();
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_cache);
}

void CPropertyPage::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the drawing area, not the controls, offers the picture.
    if (childAt(event->pos()) != nullptr) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    const bool empty = m_showing->Count() == 0;
    QAction* png = menu.addAction(QStringLiteral("Save Picture as PNG..."));
    QAction* svg = menu.addAction(QStringLiteral("Save Picture as SVG..."));
    png->setEnabled(!empty);
    svg->setEnabled(!empty);
    // A dismissed menu returns null, which matches neither action.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == png)
        SavePicture(QStringLiteral("png"));
    else if (chosen == svg)
        SavePicture(QStringLiteral("svg"));
}

void CPropertyPage::SavePicture(const QString& format)
{
    // Tested again here, as the drawing may have changed while the menu was open.
    if (m_showing->Count() == 0)
        return;
    const bool svg = format == QStringLiteral("svg");
    // The title without its spaces becomes the suggested name: "B Field" gives BField.png.
    QString base = m_title;
    base.remove(QLatin1Char(' '));
    const QString suggestion = base + (svg ? QStringLiteral(".svg") : QStringLiteral(".png"));
    const QString filter = svg ? QStringLiteral("SVG pictures (*.svg)") : QStringLiteral("PNG pictures (*.png)");
    QString path = m_platform.GetSaveFileName(this, QStringLiteral("Save Picture"), suggestion, filter);
    if (path.isEmpty())
        return;
    // An extension is added just where the name has none: "plot" becomes plot.svg, while a name
    // with another extension is left as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    try {
        SaveDisplayList(*m_showing, path.toStdString());
    } catch (const std::exception& e) {
        m_platform.Message(this,
                           QStringLiteral("The picture could not be saved:\n%1").arg(QString::fromStdString(e.what())),
                           m_title, MessageKind::Warning);
    }
}

// Works from size hints, not from present geometry, so it can answer for sizes the page does not
// have yet. Items are measured from the left margin: a margin of 10 and a hint of 200 give 210.
// Spacers are skipped because they are the room left for the picture.
int CPropertyPage::ControlsRight() const
{
    if (layout() == nullptr)
        return 0;
    int right = 0;
    for (int i = 0; i < layout()->count(); ++i) {
        QLayoutItem* item = layout()->itemAt(i);
        if (item->spacerItem())
            continue;
        right = std::max(right, layout()->contentsMargins().left() + item->sizeHint().width());
    }
    return right;
}

QSize CPropertyPage::LabelSize() const
{
    // The wider of the two letters plus two pixels, so one size serves for both labels.
    const QFontMetrics fm(font());
    return {std::max(fm.horizontalAdvance(QStringLiteral("r")), fm.horizontalAdvance(QStringLiteral("z"))) + 2,
            fm.height()};
}

// Looks for the smallest width at the given height, one pixel at a time, and raises the height if
// none will do. The height never starts below what the controls need.
QSize CPropertyPage::FitSize(int height) const
{
    int h = std::max(height, layout() ? layout()->sizeHint().height() : 0);
    int w = std::max(ControlsRight(), 1);
    // The frames grow with neither size (field map, tracer) or with the height (plots), and move
    // right with the width: the first width that fits is the smallest.
    while (!FramesFit({w, h})) {
        // The width starts afresh after each step in height: if no width serves 700, all are tried
        // again at 710.
        if (w > 20000) {  // no width fits this height: grow the height instead
            w = std::max(ControlsRight(), 1);
            h += 10;
            // Ends the search for a page whose frames never fit; the size returned then has not
            // passed FramesFit.
            if (h > 20000)
                break;
        } else {
            ++w;
        }
    }
    return {w, h};
}
