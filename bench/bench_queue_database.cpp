// Cost of the durable queue at 100,000 items: enqueue and state changes with their commit (median and
// p99) against the same repository in memory; the start-up path with 100,000 stored items (reading and
// indexing on a worker, then what the UI thread does); the memory of the restored queue (RSS of a
// fresh process); the file size with 100,000 ledger entries; and commits with synchronous=NORMAL
// against FULL on the same statement.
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
#include <string>
#include <vector>

#include "common/SystemClock.h"
#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueRepository.h"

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
        queue.markUploading(id);
        if (i % 10 == 9) {
            queue.markFailed(id, Failure{FailureKind::Other, std::nullopt, QStringLiteral("HTTP 503")});
        } else if (i % 50 != 7) {
            queue.markDone(id, target);
        }
        changeUs.push_back(duration<double, std::micro>(steady_clock::now() - change).count());
    }
}

int restoreMode(const QString& file) {
    const long before = rssKiB();
    const auto start = steady_clock::now();
    auto clock = std::make_shared<SystemClock>();
    UploadQueueDatabase::Contents contents = UploadQueueDatabase::load(file, clock->now());
    const auto read = steady_clock::now();
    UploadQueueRepository built(clock);
    built.restore(std::move(contents.items), std::move(contents.ledger));
    const auto indexed = steady_clock::now();
    // What the UI thread does: take the contents over and open the write connection.
    UploadQueueRepository queue(clock);
    const auto uiStart = steady_clock::now();
    queue.adoptContents(built);
    queue.attachStore(std::make_unique<UploadQueueDatabase>(file));
    const auto uiEnd = steady_clock::now();
    const long after = rssKiB();
    std::printf(
        "restore %d items: read %.1f ms + index %.1f ms on the worker; UI thread %.2f ms "
        "(swap + open); RSS +%.1f MiB (%ld B/item)\n",
        queue.size(), duration<double, std::milli>(read - start).count(),
        duration<double, std::milli>(indexed - read).count(),
        duration<double, std::milli>(uiEnd - uiStart).count(), (after - before) / 1024.0,
        (after - before) * 1024 / std::max(1, queue.size()));
    return 0;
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

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "restore") {
        return restoreMode(QString::fromLocal8Bit(argv[2]));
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
    }
    const Stats me = statsOf(memoryEnqueue), mc = statsOf(memoryChange);
    const Stats se = statsOf(storedEnqueue), sc = statsOf(storedChange);
    std::printf("%d items; µs per call, median / p99\n", kItems);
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
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("restore"), file});
        child.waitForFinished(120000);
    }
    return 0;
}
