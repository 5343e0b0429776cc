// Start with many files in the folder already (a card that was there before watching): the UI
// thread's longest stall, from Start until every file is recorded as found, with 50,000 and 100,000
// files. The whole app with its screens, its platform services faked.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "ProcessFigures.h"
#include "app/AppController.h"
#include "support/AppFixture.h"
#include "support/TempTree.h"
#include "ui/Theme.h"

using namespace quillmora;

namespace {

// Folders of 1,000 photos of 4 KiB each (holes, not bytes: only their entries count here).
void fill(const test::TempTree& tree, int files) {
    for (int folder = 0; folder * 1000 < files; ++folder) {
        const QString name = QStringLiteral("watch/card%1").arg(folder);
        tree.mkdir(name);
        for (int i = 0; i < 1000 && folder * 1000 + i < files; ++i) {
            QFile file(tree.filePath(name + QStringLiteral("/IMG_%1.JPG").arg(folder * 1000 + i)));
            file.open(QIODevice::WriteOnly);
            file.resize(4096);
        }
    }
}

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

    // A 1 ms probe of the event loop: the longest time between two of its turns.
    QElapsedTimer gap;
    double longest = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, static_cast<double>(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    QElapsedTimer total;
    total.start();
    gap.start();
    probe.start();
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
        files, controller.skippedFileCount(), found, longest, qPrintable(bench::loadAverage()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Theme::apply(application);
    for (const int files : {50'000, 100'000}) {
        measure(files);
    }
    return 0;
}
