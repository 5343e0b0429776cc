// A full scan pass of PollingScanner against a floor that does the same work single-threaded (readdir,
// the same filters, one fstatat per candidate, the path strings and a map of what was seen) and
// `find -printf` (the peer) on trees of 1,000, 10,000 and 100,000 files; the UI thread's longest stall
// during 100,000-file scans, idle and under load; and the CPU cost of watching an unchanged 10,000-file
// tree for a minute. `--memory` instead measures the bytes per watched file at 100,000 files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ProcessFigures.h"
#include "scanner/PollingScanner.h"

using namespace quillmora;
using quillmora::bench::loadAverage;
using quillmora::bench::residentKiB;
using namespace std::chrono;

namespace {

const char* kExtensions[] = {".jpg", ".JPG", ".png", ".mp4", ".mov", ".txt", ".xmp", ".jpeg"};

void writeFile(const std::string& path, int size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror("open");
        std::exit(1);
    }
    if (ftruncate(fd, size) != 0) {
        std::perror("ftruncate");
    }
    close(fd);
}

// Nested folders of 250 files each; some hidden files, temporary files and symlinks among them.
void buildTree(const std::string& root, int files) {
    int made = 0;
    for (int folder = 0; made < files; ++folder) {
        const std::string dir = root + "/day" + std::to_string(folder / 10) + "/cam" + std::to_string(folder);
        QDir().mkpath(QString::fromStdString(dir));
        for (int i = 0; i < 250 && made < files; ++i, ++made) {
            std::string name = "IMG_" + std::to_string(made) + kExtensions[made % 8];
            if (made % 50 == 0) {
                name = "." + name;
            } else if (made % 45 == 0) {
                name += ".tmp";
            }
            if (made % 97 == 0 && made > 0) {
                const std::string link = dir + "/link_" + std::to_string(made) + ".jpg";
                if (symlink((dir + "/IMG_0.jpg").c_str(), link.c_str()) != 0) {
                    std::perror(link.c_str());
                }
            }
            writeFile(dir + "/" + name, 2048);
        }
    }
}

// What the floor keeps per file, like the scanner's record of what it has seen.
struct FloorSeen {
    qint64 size = 0;
    qint64 modifiedMs = 0;
};
using FloorMap = QHash<QByteArray, FloorSeen>;

// The floor does the scanner's work and no more: readdir, the same filters (hidden, ".tmp", the
// extensions, regular files of at least 1 KiB), one fstatat per candidate, the path as a QString (the
// scanner's candidates carry it) and a map from the bytes below the root to size and time.
// Single-threaded, no event loop, no signals.
long floorScan(int dirFd, const std::string& path, std::size_t below, FloorMap& seen) {
    static const QStringList extensions = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                           QStringLiteral(".png"), QStringLiteral(".svg"),
                                           QStringLiteral(".mp4"), QStringLiteral(".mov")};
    DIR* dir = fdopendir(dirFd);
    long count = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
            continue;
        }
        if (entry->d_type == DT_DIR) {
            const std::string child = path + '/' + name;
            count +=
                floorScan(openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW), child, below, seen);
            continue;
        }
        const std::size_t length = std::strlen(name);
        const char* dot = std::strrchr(name, '.');
        if (entry->d_type != DT_REG || name[0] == '.' || !dot ||
            (length >= 4 && std::memcmp(name + length - 4, ".tmp", 4) == 0) ||
            !extensions.contains(QString::fromUtf8(dot).toLower())) {
            continue;
        }
        struct stat status {};
        if (fstatat(dirfd(dir), name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
            status.st_size < 1024) {
            continue;
        }
        const QByteArray bytes = QByteArray::fromStdString(path + '/' + name);
        const QString shown = QFile::decodeName(bytes);
        if (shown.isEmpty()) {
            continue;
        }
        seen.insert(
            bytes.mid(static_cast<qsizetype>(below)),
            FloorSeen{status.st_size, status.st_mtim.tv_sec * 1000 + status.st_mtim.tv_nsec / 1'000'000});
        ++count;
    }
    closedir(dir);
    return count;
}

long floorScan(const QString& root, FloorMap& seen) {
    const std::string path = root.toStdString();
    return floorScan(open(path.c_str(), O_RDONLY | O_DIRECTORY), path, path.size() + 1, seen);
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

ScanConfig configFor(const QString& root) {
    ScanConfig config;
    config.folderPath = root;
    config.recursive = true;
    config.extensions = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                         QStringLiteral(".svg"), QStringLiteral(".mp4"),  QStringLiteral(".mov")};
    config.minSizeBytes = 1024;
    config.pollInterval = hours(1);
    return config;
}

// Runs the event loop until the scanner is idle; returns the longest gap between probe ticks.
double runUntilIdle(PollingScanner& scanner) {
    QElapsedTimer gap;
    gap.start();
    double longest = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, static_cast<double>(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    probe.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!scanner.isScanning()) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return longest;
}

}  // namespace

// Memory per watched file, in a process of its own (run it twice): the scanner's record of a
// 100,000-file tree after its baseline, then the floor's map of the same, each from the process's
// resident size.
int measureMemory(const QString& root) {
    buildTree(root.toStdString(), 100'000);
    const long before = residentKiB();
    double scannerBytes = 0;
    int files = 0;
    {
        PollingScanner scanner;
        scanner.start(configFor(root));
        runUntilIdle(scanner);
        QThreadPool::globalInstance()->waitForDone();  // the listing is freed on a worker
        files = scanner.seenCount();
        scannerBytes = static_cast<double>(residentKiB() - before) * 1024.0 / files;
        FloorMap seen;
        const long between = residentKiB();
        floorScan(root, seen);
        const double floorBytes =
            static_cast<double>(residentKiB() - between) * 1024.0 / static_cast<double>(seen.size());
        std::printf("memory per watched file (%d files): scanner %.0f B, floor map %.0f B   [load %s]\n",
                    files, scannerBytes, floorBytes, qPrintable(loadAverage()));
    }
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir base;
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0) {
        return measureMemory(base.filePath(QStringLiteral("memory")));
    }
    const int runs = 7;
    std::printf("%-8s %16s %16s %16s %12s %12s\n", "files", "scanner us/file", "floor us/file",
                "find us/file", "vs floor", "vs find");
    double stall100k = 0;
    for (const int files : {1'000, 10'000, 100'000}) {
        const QString root = base.filePath(QString::number(files));
        buildTree(root.toStdString(), files);

        PollingScanner scanner;
        scanner.start(configFor(root));
        runUntilIdle(scanner);  // baseline, warms the cache

        std::vector<double> scannerTimes, floorTimes, findTimes;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            [](PollingScanner& s) -> QCoro::Task<void> { co_await s.scanOnce(); }(scanner);
            const double stall = runUntilIdle(scanner);
            scannerTimes.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
            if (files == 100'000) {
                stall100k = std::max(stall100k, stall);
            }

            t.restart();
            FloorMap seen;
            const long counted = floorScan(root, seen);
            floorTimes.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
            (void)counted;

            t.restart();
            QProcess find;
            find.setStandardOutputFile(QProcess::nullDevice());
            find.start(QStringLiteral("find"),
                       {root, QStringLiteral("-printf"), QStringLiteral("%p|%s|%T@\\n")});
            find.waitForFinished(-1);
            findTimes.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
        }
        const double s = median(scannerTimes) / files, f = median(floorTimes) / files,
                     p = median(findTimes) / files;
        std::printf("%-8d %16.2f %16.2f %16.2f %11.2fx %11.2fx\n", files, s, f, p, s / f, s / p);
    }
    std::printf("\nlongest UI-thread stall during a 100,000-file scan (max of %d): %.1f ms\n", runs,
                stall100k);

    // The same under load: both cores busy with other work while the scanner runs.
    {
        const QString root = base.filePath(QStringLiteral("100000"));
        std::atomic<bool> busy{true};
        std::vector<std::thread> burners;
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
            burners.emplace_back([&busy] {
                volatile double x = 1;
                while (busy.load(std::memory_order_relaxed)) {
                    x = x * 1.0000001 + 1e-9;
                }
            });
        }
        PollingScanner scanner;
        scanner.start(configFor(root));
        double stallLoaded = runUntilIdle(scanner);
        for (int r = 0; r < runs; ++r) {
            [](PollingScanner& s) -> QCoro::Task<void> { co_await s.scanOnce(); }(scanner);
            stallLoaded = std::max(stallLoaded, runUntilIdle(scanner));
        }
        busy = false;
        for (std::thread& burner : burners) {
            burner.join();
        }
        std::printf(
            "longest UI-thread stall, 100,000 files, %zu busy threads beside (max of %d): %.1f ms   [load "
            "%s]\n",
            burners.size(), runs + 1, stallLoaded, qPrintable(loadAverage()));
    }

    // Watching an unchanged 10,000-file tree for 60 s: the scanner's own timer against the floor loop
    // polling the same tree every 2 s.
    const QString root = base.filePath(QStringLiteral("10000"));
    const int seconds60 = argc > 1 ? std::atoi(argv[1]) : 60;
    {
        PollingScanner scanner;
        ScanConfig config = configFor(root);
        config.pollInterval = milliseconds(2000);
        const double cpu0 = cpuSeconds();
        scanner.start(config);
        QEventLoop loop;
        QTimer::singleShot(seconds60 * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double scannerCpu = cpuSeconds() - cpu0;
        scanner.stop();

        const double cpu1 = cpuSeconds();
        QTimer floorTimer;
        floorTimer.setInterval(2000);
        FloorMap seen;
        auto floorTick = [&] { floorScan(root, seen); };
        QObject::connect(&floorTimer, &QTimer::timeout, floorTick);
        floorTick();
        floorTimer.start();
        QTimer::singleShot(seconds60 * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double floorCpu = cpuSeconds() - cpu1;
        std::printf(
            "CPU watching 10,000 unchanged files for %d s: scanner %.3f s, floor %.3f s, ratio %.2fx\n",
            seconds60, scannerCpu, floorCpu, scannerCpu / floorCpu);
    }
    return 0;
}
