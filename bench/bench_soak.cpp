// Soak: a separate writer process puts 2,000 files (photos and some multi-MiB videos, a few written
// slowly) into the watch folder in bursts over at least five minutes, while the stand-in service fails
// a few percent of requests (5xx, dropped connections) and stalls a handful. At the end every file
// must be on the stand-in exactly as on disk, with nothing stuck uploading. Prints RSS over time and
// the latency from a file's last write to the start of its PUT.
//   bench_soak [files] [seconds] [files per burst]
#include <sys/stat.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>

#include "ProcessFigures.h"
#include "StandInServer.h"
#include "app/AppController.h"
#include "support/FakeCredentialStore.h"
#include "support/FakePreferencesStore.h"
#include "support/FileHash.h"
#include "support/TaskResult.h"

using namespace quillmora;
using quillmora::bench::residentKiB;
using namespace std::chrono;

namespace {

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The writer process: bursts of files; every 40th a video of several MiB, every 25th written slowly.
int runWriter(const QString& folder, int files, int seconds, int perBurst, const QString& manifestPath) {
    QFile manifest(manifestPath);
    manifest.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&manifest);
    auto* random = QRandomGenerator::global();
    const int bursts = std::max(1, files / perBurst);
    const double gap = static_cast<double>(seconds) / bursts;
    int written = 0;
    for (int burst = 0; burst < bursts && written < files; ++burst) {
        const qint64 burstStart = nowMs();
        for (int i = 0; i < perBurst && written < files; ++i, ++written) {
            const bool video = written % 40 == 39;
            const QString name =
                QStringLiteral("%1/%2_%3.%4")
                    .arg(folder, burst % 3 == 0 ? QStringLiteral("cam-a") : QStringLiteral("cam-b"))
                    .arg(written, 5, 10, QLatin1Char('0'))
                    .arg(video ? QStringLiteral("mp4") : QStringLiteral("jpg"));
            QDir().mkpath(name.section(QLatin1Char('/'), 0, -2));
            const qint64 size = video ? 3 * 1024 * 1024 + random->bounded(3 * 1024 * 1024)
                                      : 50'000 + random->bounded(400'000);
            QByteArray data(size, Qt::Uninitialized);
            for (qint64 j = 0; j < size; j += 4) {
                const quint32 value = random->generate();
                std::memcpy(data.data() + j, &value, static_cast<size_t>(std::min<qint64>(4, size - j)));
            }
            if (!video) {
                // Like JPEG data: no marker inside (0xFF is always stuffed), the end-of-image marker last.
                data.replace('\xFF', '\xFE');
                data[size - 2] = '\xFF';
                data[size - 1] = '\xD9';
            }
            QFile file(name);
            file.open(QIODevice::WriteOnly);
            if (written % 25 == 7) {
                // Slowly: eight pieces over about two seconds, as a card reader on a slow bus might.
                for (int piece = 0; piece < 8; ++piece) {
                    file.write(data.mid(piece * size / 8, (piece + 1) * size / 8 - piece * size / 8));
                    file.flush();
                    QThread::msleep(250);
                }
            } else {
                file.write(data);
            }
            file.close();
            out << name << '\t' << nowMs() << '\n';
            out.flush();
        }
        const qint64 wait = static_cast<qint64>(gap * 1000) - (nowMs() - burstStart);
        if (wait > 0) {
            QThread::msleep(static_cast<unsigned long>(wait));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc >= 7 && QByteArray(argv[1]) == "--writer") {
        return runWriter(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                         std::atoi(argv[5]), QString::fromLocal8Bit(argv[6]));
    }
    const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 300;
    const int perBurst = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;

    QTemporaryDir dir;
    const QString watch = dir.filePath(QStringLiteral("watch"));
    const QString store = dir.filePath(QStringLiteral("store"));
    QDir().mkpath(watch);
    standin::StandInServer::Options options;
    options.storeDir = store.toStdString();
    options.hashUploads = false;
    options.randomErrorPercent = 3;
    options.randomDropPercent = 2;
    standin::StandInServer service(options);
    service.start();

    AppControllerServices services;
    services.preferences = std::make_shared<test::FakePreferencesStore>();
    services.credentials = std::make_shared<test::FakeCredentialStore>();
    services.apiBaseUrl = QUrl(QString::fromStdString(service.baseUrl()));
    services.httpOptions.lowSpeedTime = std::chrono::seconds(10);
    AppController controller(services);
    AppSettings settings;
    settings.watchFolder = watch;
    settings.apiKey = QStringLiteral("demo-key");
    settings.linkId = QStringLiteral("soak");
    test::outcome(controller.saveSettings(settings));
    if (!*test::wait(controller.startWatching()).value) {
        std::printf("watching refused: %s\n", qPrintable(controller.lastError().value_or(QString())));
        return 1;
    }

    // Failures at a few percent of requests (set in the options above), and a handful of stalls.
    int stallsLeft = 5;
    QTimer chaos;
    chaos.setInterval(45'000);
    QObject::connect(&chaos, &QTimer::timeout, [&] {
        if (stallsLeft-- <= 0) {
            return;
        }
        standin::StandInRule rule;
        rule.method = "PUT";
        rule.pathPrefix = "/upload/";
        rule.stallAfterBytes = 10'000;
        rule.stallMs = 20'000;
        service.addRule(rule);
    });
    chaos.start();

    const QString manifest = dir.filePath(QStringLiteral("manifest.tsv"));
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--writer"), watch, QString::number(files), QString::number(seconds),
                  QString::number(perBurst), manifest});

    const qint64 started = nowMs();
    std::printf("%8s %10s %8s %8s %8s %8s\n", "seconds", "RSS MiB", "queued", "upload", "done", "failed");
    QTimer report;
    report.setInterval(30'000);
    auto print = [&] {
        const UploadCounters c = controller.counters();
        std::printf("%8lld %10.1f %8d %8d %8d %8d\n", static_cast<long long>((nowMs() - started) / 1000),
                    static_cast<double>(residentKiB()) / 1024.0, c.queued, c.uploading, c.done, c.failed);
        std::fflush(stdout);
    };
    QObject::connect(&report, &QTimer::timeout, print);
    report.start();

    // Run until the writer is done and the queue has settled, retrying what failed at the end.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1000);
    int settledFor = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (writer.state() != QProcess::NotRunning) {
            return;
        }
        chaos.stop();
        const UploadCounters c = controller.counters();
        if (c.failed > 0 && c.queued == 0 && c.uploading == 0) {
            test::wait(controller.retryFailedNow());
        }
        settledFor = (c.queued == 0 && c.uploading == 0 && c.failed == 0) ? settledFor + 1 : 0;
        if (settledFor >= 6 || nowMs() - started > (seconds + 3600) * 1000LL) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    print();

    // Every file on the stand-in exactly as on disk; latency from last write to the first PUT.
    std::map<std::string, qint64> firstPut;
    std::map<std::string, int> accepted;  // PUTs the stand-in stored (neither refused nor cut off)
    for (const auto& request : service.requestsTo("/upload/")) {
        const std::string name = request.path.substr(request.path.rfind('/') + 1);
        if (!request.storedPath.empty()) {
            ++accepted[name];
        }
        if (!firstPut.count(name)) {
            firstPut[name] = request.receivedAtMs;
        }
    }
    QFile list(manifest);
    list.open(QIODevice::ReadOnly);
    int total = 0, identical = 0, once = 0, twiceOrMore = 0, never = 0;
    std::vector<double> latencies;
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        const QString path = QString::fromLocal8Bit(line.split('\t').at(0));
        const qint64 lastWrite = line.split('\t').at(1).toLongLong();
        const QString name = path.section(QLatin1Char('/'), -1);
        ++total;
        const int times = accepted.count(name.toStdString()) ? accepted[name.toStdString()] : 0;
        once += times == 1 ? 1 : 0;
        twiceOrMore += times > 1 ? 1 : 0;
        never += times == 0 ? 1 : 0;
        if (test::sha256Of(path) == test::sha256Of(store + QStringLiteral("/soak/_event/") + name)) {
            ++identical;
        }
        const auto put = firstPut.find(name.toStdString());
        if (put != firstPut.end()) {
            latencies.push_back(static_cast<double>(put->second - lastWrite) / 1000.0);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    const UploadCounters c = controller.counters();
    std::printf("\nfiles written %d, identical on the stand-in %d, stuck uploading %d, still failed %d\n",
                total, identical, c.uploading, c.failed);
    std::printf("accepted by the stand-in: exactly once %d, twice or more %d, never %d\n", once, twiceOrMore,
                never);
    if (!latencies.empty()) {
        std::printf("last write -> start of PUT: median %.2f s, max %.2f s (first PUT per file; %zu files)\n",
                    latencies[latencies.size() / 2], latencies.back(), latencies.size());
    }
    return identical == total && once == total && c.uploading == 0 ? 0 : 1;
}
