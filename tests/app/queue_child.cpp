// A headless uploader for the crash test: the real controller, queue file, scanner and client, with
// settings in memory. Usage: queue_child <queue file> <watch folder> <service URL>. Prints "watching"
// once started, then "offered N" whenever the count of files offered (found there at start) changes;
// runs until killed.
#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "app/AppController.h"
#include "support/FakeCredentialStore.h"
#include "support/FakePreferencesStore.h"

using namespace quillmora;

namespace {

QCoro::Task<void> run(AppController* controller, AppSettings settings) {
    co_await controller->initialize();
    co_await controller->saveSettings(std::move(settings));
    const bool started = co_await controller->startWatching();
    std::printf(started ? "watching\n" : "refused\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Tests make the data folder "full" with a file size limit: a write past it fails as on a full
    // disk, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: queue_child <queue file> <watch folder> <service URL>\n");
        return 2;
    }
    AppControllerServices services;
    services.preferences = std::make_shared<test::FakePreferencesStore>();
    services.credentials = std::make_shared<test::FakeCredentialStore>();
    services.queueDatabasePath = QString::fromLocal8Bit(argv[1]);
    services.apiBaseUrl = QUrl(QString::fromLocal8Bit(argv[3]));
    services.pollInterval = std::chrono::milliseconds(200);
    services.processInterval = std::chrono::milliseconds(200);
    AppController controller(services);
    AppSettings settings;
    settings.watchFolder = QString::fromLocal8Bit(argv[2]);
    settings.apiKey = QStringLiteral("demo-key");
    settings.linkId = QStringLiteral("summer-gala-2026");
    int offered = -1;
    QObject::connect(&controller, &AppController::changed, &controller, [&] {
        if (controller.skippedFileCount() != offered) {
            offered = controller.skippedFileCount();
            std::printf("offered %d\n", offered);
            std::fflush(stdout);
        }
    });
    auto task = run(&controller, settings);
    return QCoreApplication::exec();
}
