#include <QApplication>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "host/CommandLine.h"
#include "host/HostIdentity.h"
#include "host/MainWindow.h"
#include "host/ProcessHardening.h"
#include "host/SingleInstance.h"
#include "host/SystemEnd.h"
#include "ui/SchemeFollower.h"
#include "ui/Theme.h"

int main(int argc, char* argv[]) {
    // Before the key is read or any file made.
    quillmora::ProcessHardening::apply();
    if (const std::optional<int> exitCode = quillmora::CommandLine::answerBeforeGui(argc, argv)) {
        return *exitCode;
    }
    QApplication application(argc, argv);
    QApplication::setOrganizationName(quillmora::host::kOrganization);
    QApplication::setOrganizationDomain(quillmora::host::kOrganizationDomain);
    QApplication::setApplicationName(quillmora::host::kApplication);
    QApplication::setApplicationVersion(QStringLiteral(QUILLMORA_VERSION));
    // Lets the desktop match the window to its entry (Wayland app id, the dock's icon).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLMORA_DESKTOP_ID));
    QApplication::setQuitOnLastWindowClosed(true);
    quillmora::ProcessHardening::tightenFolders(
        {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
         QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
             quillmora::host::kOrganization});
    // One app per data folder: a second launch (the menu entry clicked while the app sits in the tray)
    // brings the running one to the front instead of watching the same folder again.
    quillmora::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!instance.claim()) {
        if (instance.handOver(QApplication::arguments())) {
            return 0;
        }
        std::fprintf(stderr, "QuillMora Folder Uploader is already running but does not answer.\n");
        return 1;
    }
    quillmora::Theme::apply(application);
    const quillmora::SchemeFollower followsTheDesktop(application);

    quillmora::MainWindow window;
    const quillmora::SystemEnd systemEnd;
    QObject::connect(&systemEnd, &quillmora::SystemEnd::requested, &window,
                     &quillmora::MainWindow::endBySystem);
    window.show();
    QObject::connect(&instance, &quillmora::SingleInstance::activationRequested, &window,
                     &quillmora::MainWindow::bringToFront);
#if defined(__GLIBC__)
    // Start-up frees much of what it built (style sheets parsed, images and fonts decoded) amid the
    // heap, where malloc keeps it for good; once the window has settled it goes back (some 0.5 MiB).
    QTimer::singleShot(std::chrono::seconds(3), [] { malloc_trim(0); });
#endif
    return QApplication::exec();
}
