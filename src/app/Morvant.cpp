// morvantm: the desktop program. One window, the property sheet, whose closing ends the program.

#include "app/PSheet.h"
#include "app/QtPlatform.h"

#include <QApplication>
#include <QIcon>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt adopts the user's locale for the C library; the magnet data files and the output files
    // use a decimal point whatever the desktop's language is.
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setDesktopFileName(QStringLiteral("morvantm"));
    InitResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/morvantm.svg")));

    QtPlatform platform;
    CPSheet sheet(QString::fromLatin1(kSheetCaption), nullptr, 1, platform);
    TheSheet = &sheet;
    sheet.exec();
    TheSheet = nullptr;
    return 0;
}
