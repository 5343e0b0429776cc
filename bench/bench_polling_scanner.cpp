// A full scan pass of PollingScanner against a bare readdir + fstatat loop (the floor) and
// `find -printf` (the peer) on trees of 1,000, 10,000 and 100,000 files; the UI thread's longest stall
// during a 100,000-file scan; and the CPU cost of watching an unchanged 10,000-file tree for a minute.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scanner/PollingScanner.h"

using namespace quillmora;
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

// The floor: readdir and one fstatat per entry, recursively, nothing else.
long floorScan(int dirFd) {
    DIR* dir = fdopendir(dirFd);
    long count = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' &&
            (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0))) {
            continue;
        }
        if (entry->d_type == DT_DIR) {
            count += floorScan(openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
            continue;
        }
        struct stat status {};
        if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            count += status.st_size > 0;
        }
    }
    closedir(dir);
    return count;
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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir base;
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
            const long counted = floorScan(open(root.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY));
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
    std::printf("\nlongest UI-thread stall during a 100,000-file scan: %.1f ms\n", stall100k);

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
        auto floorTick = [&] { floorScan(open(root.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY)); };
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
