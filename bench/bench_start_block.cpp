// The UI thread's longest stall in the whole app with its screens (its platform services faked):
// at Start with many files in the folder already (a card that was there before watching), until
// every file is recorded as found, with 50,000 and 100,000 files; and while 100,000 new files arrive
// during a watch (a card copied in), until every one is queued.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "ProcessFigures.h"
#include "StandInServer.h"
#include "app/AppController.h"
#include "support/AppFixture.h"
#include "support/JpegBytes.h"
#include "support/TempTree.h"
#include "ui/Theme.h"

using namespace quillmora;

namespace {

// Folders of 1,000 photos: small JPEGs with a real structure (the readiness check walks it), or holes
// where only the entries count.
void fill(const test::TempTree& tree, int files, bool whole = false) {
    const QByteArray photo =
        test::JpegBytes::image(test::JpegBytes::segment('\xDB', QByteArray(65, '\x03')), 2000);
    for (int folder = 0; folder * 1000 < files; ++folder) {
        const QString name = QStringLiteral("watch/card%1").arg(folder);
        tree.mkdir(name);
        for (int i = 0; i < 1000 && folder * 1000 + i < files; ++i) {
            QFile file(tree.filePath(name + QStringLiteral("/IMG_%1.JPG").arg(folder * 1000 + i)));
            file.open(QIODevice::WriteOnly);
            if (whole) {
                file.write(photo);
            } else {
                file.resize(4096);
            }
        }
    }
}

// A 1 ms timer on the event loop: the longest time between two of its turns, from its making on.
struct LoopProbe {
    LoopProbe() {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = std::max(longest, static_cast<double>(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        });
        gap.start();
        timer.start();
    }
    QElapsedTimer gap;
    QTimer timer;
    double longest = 0;
};

void measure(int files) {
    test::TempTree tree;
    tree.mkdir(QStringLiteral("watch"));
    fill(tree, files);
    AppSettings settings;
    settings.watchFolder = tree.filePath(QStringLiteral("watch"));
    settings.apiKey = QStringLiteral("k");
    settings.linkId = QStringLiteral("ev");
    test::AppFixture fixture({QStringLiteral("en")});
    fixture.store(settings);
    fixture.startAndWait();
    AppController& controller = fixture.app->controller();

    LoopProbe probe;
    QElapsedTimer total;
    total.start();
    auto starting = controller.startWatching();
    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (controller.skippedFileCount() >= files || total.elapsed() > 120'000) {
            loop.quit();
        }
    });
    check.start();
    loop.exec();
    const double found = static_cast<double>(total.nsecsElapsed()) / 1e6;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);  // what follows the last part
    loop.exec();
    std::printf(
        "%d files in the folder at Start: all %d recorded as found after %.0f ms; longest UI-thread "
        "stall %.1f ms (goal: at most 16 ms); load %s\n",
        files, controller.skippedFileCount(), found, probe.longest, qPrintable(bench::loadAverage()));
}

// 100,000 new photos copied in while watching: the scanner's batches, the readiness rounds, the
// queue's commits, the uploads (to the stand-in on loopback) and the status screen's redraws share the
// UI thread.
void measureArrivals(int files) {
    standin::StandInServer::Options options;
    options.discard = true;
    options.hashUploads = false;
    standin::StandInServer service(options);
    service.start();
    test::TempTree tree;
    tree.mkdir(QStringLiteral("watch"));
    AppSettings settings;
    settings.watchFolder = tree.filePath(QStringLiteral("watch"));
    settings.apiKey = QStringLiteral("k");
    settings.apiKey = QStringLiteral("demo-key");
    settings.linkId = QStringLiteral("summer-gala-2026");
    test::AppFixture fixture({QStringLiteral("en")}, QUrl(QString::fromStdString(service.baseUrl())));
    fixture.store(settings);
    fixture.startAndWait();
    AppController& controller = fixture.app->controller();
    auto starting = controller.startWatching();
    QEventLoop loop;
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);  // the first pass records the empty folder
    loop.exec();

    LoopProbe probe;
    // Written from a worker, as a copy in another program would: the UI thread only sees them come.
    QElapsedTimer total;
    total.start();
    std::thread writer([&tree, files] { fill(tree, files, true); });
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, [&] {
        const UploadCounters counters = controller.counters();
        if (counters.queued + counters.uploading + counters.failed + counters.done +
                    counters.alreadyUploaded >=
                files ||
            total.elapsed() > 300'000) {
            loop.quit();
        }
    });
    check.start();
    loop.exec();
    writer.join();
    const double queued = static_cast<double>(total.nsecsElapsed()) / 1e6;
    std::printf(
        "%d new files while watching: all in the queue after %.0f ms; longest UI-thread stall %.1f ms "
        "(goal: at most 16 ms); load %s\n",
        files, queued, probe.longest, qPrintable(bench::loadAverage()));
}

}  // namespace

// WHY=1: each event that takes the UI thread 5 ms or more, with its receiver, on standard error.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!tell_) {
            return QApplication::notify(receiver, event);
        }
        QElapsedTimer took;
        took.start();
        const int type = event->type();
        const QByteArray name = QByteArray(receiver->metaObject()->className()) + " of " +
                                (receiver->parent() ? receiver->parent()->metaObject()->className() : "none");
        const bool done = QApplication::notify(receiver, event);
        if (took.elapsed() >= 5) {
            std::fprintf(stderr, "slow event %d to %s: %lld ms\n", type, name.constData(),
                         static_cast<long long>(took.elapsed()));
        }
        return done;
    }

private:
    const bool tell_ = qEnvironmentVariableIsSet("WHY");
};

int main(int argc, char** argv) {
    TimedApplication application(argc, argv);
    Theme::apply(application);
    // ONLY=arrivals: that part alone (for a profiler).
    if (qEnvironmentVariable("ONLY") != QLatin1StringView("arrivals")) {
        for (const int files : {50'000, 100'000}) {
            measure(files);
        }
    }
    measureArrivals(100'000);
    return 0;
}
