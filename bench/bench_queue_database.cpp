// Cost of the durable queue at 100,000 items: enqueue and state changes with their commit (median and
// p99) against the same repository in memory; the next item due; the start-up path with 100,000 stored
// items (reading and indexing on a worker, then what the UI thread does, and the longest the event loop
// was held while the app's restore ran); 100,000 new files queued one event each as the scanner delivers
// them (longest hold); the memory of the restored queue (private dirty, heap in use and RSS of a fresh
// process; `app-restore FILE` alone measures it for any queue file); the
// file size with 100,000 ledger entries; and commits with synchronous=NORMAL against FULL.
#include <malloc.h>
#include <time.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "ProcessFigures.h"
#include "app/QueueStorage.h"
#include "app/SkippedFiles.h"
#include "common/SystemClock.h"
#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueRepository.h"
#include "scanner/SeenRecordStore.h"

using namespace quillmora;
using namespace std::chrono;

namespace {

constexpr int kItems = 100'000;

long rssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

QString pathFor(int i) {
    return QStringLiteral("/Volumes/EOS_DIGITAL/DCIM/100CANON/IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
}

struct Stats {
    double median = 0;
    double p99 = 0;
};

Stats statsOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// Enqueue all, then send every item through uploading and done (90 %) or failed, timing each call.
void fill(UploadQueueRepository& queue, std::vector<double>& enqueueUs, std::vector<double>& changeUs) {
    const UploadTarget target{QStringLiteral("summer-gala-2026"), std::nullopt};
    for (int i = 0; i < kItems; ++i) {
        const QString path = pathFor(i);
        const QString id = path + QStringLiteral("|%1|%2").arg(4'000'000 + i).arg(1'765'000'000'000LL + i);
        const auto start = steady_clock::now();
        queue.enqueue(id, path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), 4'000'000 + i,
                      1'765'000'000'000LL + i);
        enqueueUs.push_back(duration<double, std::micro>(steady_clock::now() - start).count());
        const auto change = steady_clock::now();
        queue.markQueued(id);
        queue.markUploading(id);
        if (i % 10 == 9) {
            queue.markFailed(id, Failure{FailureKind::Other, std::nullopt, QStringLiteral("HTTP 503")});
        } else if (i % 50 != 7) {
            queue.markDone(id, target);
        }
        changeUs.push_back(duration<double, std::micro>(steady_clock::now() - change).count());
    }
}

// Longest gap between 1 ms ticks of the event loop while `work` runs: how long the UI thread was held.
// Beside it the thread's own CPU time in that gap: a gap with little CPU was the thread waiting (the
// disk, or the other core's work), not the queue's code running.
class HoldProbe {
public:
    HoldProbe() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double gap = clock_.nsecsElapsed() / 1e6;
            const double cpu = threadCpuMs();
            if (gap > longest_) {
                longest_ = gap;
                longestCpu_ = cpu - lastCpu_;
            }
            gaps_.push_back(gap);
            lastCpu_ = cpu;
            clock_.restart();
        });
        lastCpu_ = threadCpuMs();
        clock_.start();
        timer_.start();
    }
    double longestMs() const { return longest_; }
    // The UI thread's CPU time within the longest gap.
    double longestCpuMs() const { return longestCpu_; }
    double p99Ms() const {
        std::vector<double> sorted = gaps_;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
    }

private:
    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    double longest_ = 0;
    double longestCpu_ = 0;
    double lastCpu_ = 0;
    std::vector<double> gaps_;
};

int restoreMode(const QString& file) {
    const long before = rssKiB();
    const auto start = steady_clock::now();
    auto clock = std::make_shared<SystemClock>();
    const UploadQueueDatabase::Prepared prepared = UploadQueueDatabase::prepare(file, clock->now());
    const auto ready = steady_clock::now();
    // What the UI thread does: open the connection, count the items, read the first rows.
    UploadQueueRepository queue(clock);
    const auto uiStart = steady_clock::now();
    queue.attachStore(std::make_unique<UploadQueueDatabase>(file));
    const int shown = static_cast<int>(queue.recentItems().size() + queue.nextQueuedItems(5).size());
    const auto uiEnd = steady_clock::now();
    const long after = rssKiB();
    std::printf(
        "open %d items (%s): ready %.1f ms on the worker; UI thread %.2f ms (open, counts, %d first rows); "
        "RSS +%.1f MiB\n",
        queue.size(), prepared.usable ? "usable" : "unusable",
        duration<double, std::milli>(ready - start).count(),
        duration<double, std::milli>(uiEnd - uiStart).count(), shown, (after - before) / 1024.0);
    return 0;
}

// As the app starts: the stored queue read on a worker and taken over, with the event loop watched.
int appRestoreMode(const QString& file) {
    const long dirtyBefore = bench::privateDirtyKiB();
    const std::size_t heapBefore = mallinfo2().uordblks;
    auto clock = std::make_shared<SystemClock>();
    UploadQueueRepository queue(clock);
    QueueStorage storage(file, clock);
    QEventLoop loop;
    HoldProbe probe;
    bool done = false;
    auto restore = [&]() -> QCoro::Task<void> {
        auto restoring = storage.restoreInto(queue, [] { return false; });
        co_await std::move(restoring);
        done = true;
        loop.quit();
    };
    auto task = restore();
    if (!done) {
        loop.exec();
    }
    malloc_trim(0);
    const long dirtyAfter = bench::privateDirtyKiB();
    const std::size_t heapPerItem =
        (mallinfo2().uordblks - heapBefore) / std::max<std::size_t>(1, queue.size());
    std::printf(
        "app restore of %d items: longest UI-thread hold %.2f ms (its CPU time %.2f ms); private dirty +%.1f "
        "MiB (%ld B/item; heap in use %zu B/item); load %s\n",
        queue.size(), probe.longestMs(), probe.longestCpuMs(), (dirtyAfter - dirtyBefore) / 1024.0,
        (dirtyAfter - dirtyBefore) * 1024 / std::max(1, queue.size()), heapPerItem,
        qPrintable(bench::loadAverage()));
    return 0;
}

// 100,000 new files reach a stored queue as the scanner delivers a pass: 128 per turn of the event loop.
void queueingHold(const QString& file) {
    auto clock = std::make_shared<SystemClock>();
    UploadQueueRepository queue(clock);
    queue.attachStore(std::make_unique<UploadQueueDatabase>(file));
    QEventLoop loop;
    HoldProbe probe;
    const auto start = steady_clock::now();
    std::function<void(int)> deliver = [&](int from) {
        QMetaObject::invokeMethod(
            &queue,
            [&, from] {
                const int end = std::min(kItems, from + 128);
                for (int i = from; i < end; ++i) {
                    const QString path = pathFor(i) + QStringLiteral(".new");
                    queue.enqueue(path + QStringLiteral("|1|1"), path,
                                  path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), 1, 1);
                }
                if (end < kItems) {
                    deliver(end);
                } else {
                    QTimer::singleShot(0, &loop, &QEventLoop::quit);  // after the last commit
                }
            },
            Qt::QueuedConnection);
    };
    deliver(0);
    loop.exec();
    std::printf(
        "%d new files queued, 128 a turn: %.1f s in all, longest UI-thread hold %.2f ms (its CPU time %.2f "
        "ms), "
        "p99 of the loop's gaps %.2f ms; load %s\n",
        kItems, duration<double>(steady_clock::now() - start).count(), probe.longestMs(),
        probe.longestCpuMs(), probe.p99Ms(), qPrintable(bench::loadAverage()));
}

void nextDue(UploadQueueRepository& queue) {
    std::vector<double> queued, processable;
    for (int i = 0; i < 2000; ++i) {
        auto start = steady_clock::now();
        const auto next = queue.nextQueuedItem([](const UploadQueueItem&) { return false; });
        queued.push_back(duration<double, std::micro>(steady_clock::now() - start).count());
        start = steady_clock::now();
        const auto due = queue.nextProcessableItem();
        processable.push_back(duration<double, std::micro>(steady_clock::now() - start).count());
        if (!next && !due) {
            std::printf("  (no item due)\n");
        }
    }
    const Stats q = statsOf(queued), p = statsOf(processable);
    std::printf("  next queued item       %6.2f / %7.2f   next due (queued or retry) %6.2f / %7.2f\n",
                q.median, q.p99, p.median, p.p99);
}

double commitsPerSecond(const QString& file, const char* synchronous) {
    const QString name = QStringLiteral("sync-") + QLatin1StringView(synchronous);
    double perCommitUs = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=") + QLatin1StringView(synchronous));
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE items SET status = ?, updated_us = ? WHERE id = ?"));
        const int commits = 2000;
        const auto start = steady_clock::now();
        for (int i = 0; i < commits; ++i) {
            db.transaction();
            update.addBindValue(i % 2);
            update.addBindValue(static_cast<qint64>(i));
            update.addBindValue(pathFor(i) +
                                QStringLiteral("|%1|%2").arg(4'000'000 + i).arg(1'765'000'000'000LL + i));
            update.exec();
            db.commit();
        }
        perCommitUs = duration<double, std::micro>(steady_clock::now() - start).count() / commits;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return perCommitUs;
}

}  // namespace

// 50,000 files found at start (a card there before watching), each asked of a queue of 100,000 items:
// the longest part the window waits for, and the whole, against one pass over all of them.
void skippedCheck(const QString& file) {
    auto clock = std::make_shared<SystemClock>();
    UploadQueueRepository queue(clock);
    queue.attachStore(std::make_unique<UploadQueueDatabase>(file));
    std::vector<ListedFile> files;
    for (int i = 0; i < 50'000; ++i) {
        const QString path = pathFor(kItems + i);
        files.push_back({path, QFile::encodeName(path), 4'000'000 + i, 1'765'000'000'000LL + i});
    }
    const UploadTarget target{QStringLiteral("summer-gala-2026"), std::nullopt};
    for (int run = 0; run < 2; ++run) {
        SkippedFiles parts;
        double longest = 0;
        const auto start = steady_clock::now();
        for (std::size_t from = 0; from < files.size(); from += SkippedFiles::kPerTurn) {
            const auto part = steady_clock::now();
            parts.record(files, from, SkippedFiles::kPerTurn, queue, target);
            longest = std::max(longest, duration<double, std::milli>(steady_clock::now() - part).count());
        }
        const double whole = duration<double, std::milli>(steady_clock::now() - start).count();
        SkippedFiles once;
        const auto onePass = steady_clock::now();
        once.record(files, 0, files.size(), queue, target);
        const double single = duration<double, std::milli>(steady_clock::now() - onePass).count();
        std::printf(
            "50,000 files found at start against %d items: in parts of %zu the longest %.2f ms, all %.0f ms; "
            "in "
            "one pass %.0f ms; load %s\n",
            queue.size(), SkippedFiles::kPerTurn, longest, whole, single, qPrintable(bench::loadAverage()));
    }
}

// The scanner's record of 100,000 files written whole on a worker, into the queue file with 100,000
// items, while this thread changes an item's state with its commit every 2 ms, as the pipeline does:
// how long the record takes, and how long a commit waits for the file meanwhile (against the same
// commits without the record being written).
void recordBesideCommits(const QString& file) {
    UploadQueueRepository queue(std::make_shared<SystemClock>());
    queue.attachStore(std::make_unique<UploadQueueDatabase>(file));
    const QString path = QStringLiteral("/photos/record-bench.jpg");
    const QString id = path + QStringLiteral("|1|1");
    queue.enqueue(id, path, QStringLiteral("record-bench.jpg"), 1, 1, {}, std::nullopt, UploadStatus::Queued);
    SeenFiles files;
    for (int i = 0; i < 100'000; ++i) {
        files.insert(QByteArray("day1/IMG_") + QByteArray::number(i) + ".JPG", SeenFile{4'000'000 + i, i, 0});
    }
    const auto commits = [&](const std::function<bool()>& going) {
        std::vector<double> waits;
        while (going()) {
            const auto start = steady_clock::now();
            queue.markUploading(id);
            queue.markStopped(id);
            waits.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
            std::this_thread::sleep_for(milliseconds(2));
        }
        return waits;
    };
    int rounds = 0;
    const std::vector<double> alone = commits([&] { return ++rounds < 500; });
    const auto start = steady_clock::now();
    auto writing = std::async(std::launch::async, [&] {
        return SeenRecordStore::save(file, {"scope", files, {}, true, true});
    });
    const std::vector<double> beside =
        commits([&] { return writing.wait_for(seconds(0)) != std::future_status::ready; });
    const double recordMs = duration<double, std::milli>(steady_clock::now() - start).count();
    const auto longest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf(
        "record of 100,000 files written whole beside the queue's commits: %.0f ms (%s); two state changes "
        "with their commits: longest %.2f ms beside it, %.2f ms alone, median %.2f / %.2f ms; load %s\n",
        recordMs, writing.get() ? "written" : "FAILED", longest(beside), longest(alone),
        statsOf(beside).median, statsOf(alone).median, qPrintable(bench::loadAverage()));
}

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "restore") {
        return restoreMode(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && QByteArray(argv[1]) == "app-restore") {
        return appRestoreMode(QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("queue.sqlite"));
    auto clock = std::make_shared<SystemClock>();

    std::vector<double> memoryEnqueue, memoryChange, storedEnqueue, storedChange;
    {
        UploadQueueRepository inMemory(clock);
        fill(inMemory, memoryEnqueue, memoryChange);
    }
    {
        UploadQueueRepository stored(clock);
        stored.attachStore(std::make_unique<UploadQueueDatabase>(file));
        fill(stored, storedEnqueue, storedChange);
        // A few found ready, as the readiness check leaves them, so "next" has something to find.
        for (int i = 0; i < kItems; i += 50) {
            const QString path = pathFor(i) + QStringLiteral(".ready");
            stored.enqueue(path + QStringLiteral("|1|1"), path,
                           path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), 1, 1, {}, std::nullopt,
                           UploadStatus::Queued);
        }
        std::printf("%d items; µs per call, median / p99\n", stored.size());
        nextDue(stored);
    }
    const Stats me = statsOf(memoryEnqueue), mc = statsOf(memoryChange);
    const Stats se = statsOf(storedEnqueue), sc = statsOf(storedChange);
    std::printf("  enqueue                in memory %6.2f / %7.2f   stored %6.2f / %7.2f\n", me.median,
                me.p99, se.median, se.p99);
    std::printf("  uploading + outcome    in memory %6.2f / %7.2f   stored %6.2f / %7.2f (2 commits)\n",
                mc.median, mc.p99, sc.median, sc.p99);
    std::printf(
        "file with %d items and %d ledger entries: %.1f MiB\n", kItems, kItems * 9 / 10 - kItems / 50,
        QFileInfo(file).size() / 1048576.0 + QFileInfo(file + QStringLiteral("-wal")).size() / 1048576.0);
    std::printf("commit of one update: synchronous=NORMAL %.1f µs, FULL %.1f µs\n",
                commitsPerSecond(file, "NORMAL"), commitsPerSecond(file, "FULL"));
    for (int run = 0; run < 2; ++run) {
        for (const char* mode : {"restore", "app-restore"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QLatin1StringView(mode), file});
            child.waitForFinished(120000);
        }
    }
    queueingHold(dir.filePath(QStringLiteral("fresh.sqlite")));
    skippedCheck(file);
    recordBesideCommits(file);
    return 0;
}
