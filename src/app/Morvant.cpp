// morvantm: the desktop program. One window, the property sheet, whose closing ends the program.

#include "app/PSheet.h"
#include "app/QtPlatform.h"
#include "model/iron/BlasThreads.h"

#include <QApplication>
#include <QIcon>

#include "MorvantVersion.h"

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

// --version and --help are answered before Qt starts, so they work without a display.
// Everything else is left to QApplication (its own options such as -platform).
bool AnswerInfoOption(int argc, char** argv)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("morvantm %s\n", MORVANT_VERSION);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: morvantm [--version] [--help] [Qt options]\n\n"
                        "The magnetic field of axisymmetric permanent magnets, in a desktop window. Relative file\n"
                        "names are taken in the folder it is started in. See morvantm(1); for batch work,\n"
                        "morvantm-cli(1).\n");
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (AnswerInfoOption(argc, argv))
        return 0;
    KeepBlasSerial();
    QApplication app(argc, argv);
    // Qt adopts the user's locale for the C library; the magnet data files and the output files
    // use a decimal point whatever the desktop's language is.
    std::setlocale(LC_NUMERIC, "C");
    // The desktop entry's id, so the desktop matches the window to the entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.morvantm.MorvantM"));
    QGuiApplication::setApplicationVersion(QStringLiteral(MORVANT_VERSION));
    // Where the settings (the units) are kept between runs.
    QCoreApplication::setOrganizationName(QStringLiteral("MorvantM"));
    QCoreApplication::setApplicationName(QStringLiteral("morvantm"));
    InitResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/morvantm.svg")));

    QtPlatform platform;
    CPSheet sheet(QString::fromLatin1(kSheetCaption), nullptr, 1, platform);
    TheSheet = &sheet;
    sheet.exec();
    TheSheet = nullptr;
    return 0;
}
