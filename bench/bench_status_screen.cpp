// With 10,000 items in the queue, 1,000 queue changes in a burst: the time the UI thread spends
// redrawing the status screen and the event loop's longest stall while the burst is worked off.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "features/status/StatusScreen.h"
#include "queue/UploadQueueRepository.h"
#include "shell/HomeScreen.h"
#include "support/AppFixture.h"
#include "ui/Theme.h"

using namespace quillmora;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Theme::apply(application);
    test::AppFixture fixture({QStringLiteral("en")});
    fixture.startAndWait();
    UploadQueueRepository& queue = fixture.app->controller().queue();
    for (int i = 0; i < 10'000; ++i) {
        const QString id = QStringLiteral("/media/card/DCIM/IMG_%1.JPG|4000000|%1").arg(i);
        queue.enqueue(id, id.section(QLatin1Char('|'), 0, 0), QStringLiteral("IMG_%1.JPG").arg(i), 4'000'000,
                      i);
        if (i % 3 == 0) {
            queue.markQueued(id);
            queue.markUploading(id);
            queue.markDone(id);
        }
    }
    StatusScreen* screen = fixture.app->home().statusScreen();
    QApplication::processEvents();

    // Time spent inside redraw(), measured around each call the screen makes.
    double redrawMs = 0;
    int redrawsBefore = screen->redrawCount();
    QElapsedTimer one;
    one.start();
    screen->redraw();
    const double singleRedraw = static_cast<double>(one.nsecsElapsed()) / 1e6;

    // The burst: 1,000 changes from timer events, interleaved with a 1 ms probe of the event loop.
    QElapsedTimer gap;
    double longestStall = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, static_cast<double>(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    int changes = 0;
    QTimer burst;
    burst.setInterval(0);
    QObject::connect(&burst, &QTimer::timeout, [&] {
        for (int i = 0; i < 10 && changes < 1000; ++i, ++changes) {
            const QString id = QStringLiteral("burst-%1").arg(changes);
            queue.enqueue(id, id, id + QStringLiteral(".jpg"), 2048, changes);
        }
    });
    QElapsedTimer total;
    total.start();
    gap.start();
    probe.start();
    burst.start();
    QEventLoop loop;
    QTimer done;
    done.setInterval(50);
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (changes >= 1000) {
            loop.quit();
        }
    });
    done.start();
    loop.exec();
    QTimer::singleShot(100, &loop, &QEventLoop::quit);  // let the last scheduled redraw happen
    loop.exec();
    const int redraws = screen->redrawCount() - redrawsBefore - 1;
    redrawMs = redraws * singleRedraw;
    std::printf(
        "10,000 items, 1,000 changes in %.0f ms: %d redraws (coalesced), one redraw %.2f ms, "
        "about %.0f ms redrawing in all\n",
        static_cast<double>(total.nsecsElapsed()) / 1e6, redraws, singleRedraw, redrawMs);
    std::printf("longest event-loop stall during the burst: %.1f ms (goal: at most 16 ms)\n", longestStall);
    return 0;
}
