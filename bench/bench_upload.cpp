// Upload throughput and CPU of the service client against `curl -T`, both PUTting a 1 GiB file to the
// stand-in's discarding sink (a separate process), alternating; then a 2 GiB sparse file through the
// client with its SHA-256 checked and the growth of peak memory printed.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "StandInServer.h"
#include "support/TaskResult.h"
#include "uploader/QuillmoraApiClient.h"

using namespace quillmora;
using namespace quillmora::test;

namespace {

// Makes a 1 GiB file and sends it five times through the client and five times through curl to the
// same upload URL, timing each transfer and taking CPU from getrusage. The client's CPU is the
// growth of this process's own figure. Curl's is the growth of the children's figure, which the
// system raises only once a child has ended and been waited for. The sink is a child too, but it
// runs until the rounds are over, so its CPU stays out of curl's share. The last part swaps the
// sink for a server inside this process, whose record of the request gives the hash to compare.
double cpu(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Takes a copy, so the caller's samples keep their order. There must be at least one value; of
// five, index 2 is taken, the third smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Repeats one 4 MiB block, so a size that is no multiple of it is rounded up; 1 GiB is exactly 256
// writes. The fixed seed gives the same bytes on each run.
void writeRandomFile(const QString& path, qint64 bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    quint32 x = 12345;
    for (char& c : block) {
        x = x * 1664525u + 1013904223u;
        // The top byte, because the low bits of a generator that wraps at 32 bits repeat after
        // short periods.
        c = static_cast<char>(x >> 24);
    }
    for (qint64 written = 0; written < bytes; written += block.size()) {
        file.write(block);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const double gib = 1024.0 * 1024 * 1024;
    const QString file = dir.filePath(QStringLiteral("one-gib.mov"));
    writeRandomFile(file, static_cast<qint64>(gib));

    QProcess sink;
    sink.start(QStringLiteral(STAND_IN_BINARY), {QStringLiteral("--discard"), QStringLiteral("--no-hash")});
    sink.waitForReadyRead(10'000);
    const QString line = QString::fromUtf8(sink.readLine()).trimmed();
    // The address is the last word of the line the sink prints when it starts.
    const QString base = line.section(QLatin1Char(' '), -1);
    std::printf("sink: %s\n", qPrintable(base));

    QuillmoraApiClient client{QUrl(base)};
    const auto target = outcome(client.getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("bench"),
                                                    std::nullopt, QStringLiteral("one-gib.mov"), 0));
    if (!target) {
        std::printf("no upload URL: %s\n", qPrintable(target.failure().detail));
        return 1;
    }
    const QUrl url = target.value().uploadUrl;

    std::vector<double> clientSpeed, clientCpu, curlSpeed, curlCpu;
    for (int round = 0; round < 5; ++round) {
        const double cpu0 = cpu(RUSAGE_SELF);
        QElapsedTimer t;
        t.start();
        const auto put = outcome(client.uploadFileToPresignedUrl(file, url));
        const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
        if (!put) {
            std::printf("client upload failed: %s\n", qPrintable(put.failure().detail));
            return 1;
        }
        // The file is 1 GiB, so the inverse of the seconds is GiB/s: 0.5 s gives 2.
        clientSpeed.push_back(1.0 / seconds);
        clientCpu.push_back(cpu(RUSAGE_SELF) - cpu0);

        const double child0 = cpu(RUSAGE_CHILDREN);
        t.restart();
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                    QStringLiteral("-T"), file, url.toString()});
        // Without a time limit, as the default gives up after 30 s. The wait also reaps curl,
        // without which its CPU would be missing from the reading below.
        curl.waitForFinished(-1);
        curlSpeed.push_back(1.0 / (static_cast<double>(t.nsecsElapsed()) / 1e9));
        curlCpu.push_back(cpu(RUSAGE_CHILDREN) - child0);
    }
    const double cs = median(clientSpeed), cc = median(clientCpu), rs = median(curlSpeed),
                 rc = median(curlCpu);
    std::printf("1 GiB PUT, median of 5 alternating rounds:\n");
    std::printf("  client  %6.2f GiB/s  %5.2f CPU-s/GiB\n", cs, cc);
    std::printf("  curl -T %6.2f GiB/s  %5.2f CPU-s/GiB\n", rs, rc);
    std::printf("  client/curl: throughput %.2fx, CPU %.2fx\n", cs / rs, cc / rc);
    sink.terminate();
    sink.waitForFinished();
    QFile::remove(file);

    // 2 GiB sparse file, in-process stand-in that hashes and discards.
    standin::StandInServer::Options options;
    options.discard = true;
    standin::StandInServer server(options);
    server.start();
    QuillmoraApiClient local{QUrl(QString::fromStdString(server.baseUrl()))};
    const QString sparse = dir.filePath(QStringLiteral("two-gib.mp4"));
    {
        QFile f(sparse);
        f.open(QIODevice::WriteOnly);
        // The file gets its length without its data being written; the holes read as zeros. The LL
        // matters, since 2 GiB is one more than a 32-bit int can hold.
        f.resize(2LL * 1024 * 1024 * 1024);
        f.seek(777'777'777);
        // The only bytes that are not zero, so that a part sent from the wrong offset changes the
        // hash.
        f.write("a marker in the middle");
    }
    rusage before{};
    // ru_maxrss is a high-water mark that never falls, so the difference shows only what this
    // upload needs beyond the highest point of the rounds before it.
    getrusage(RUSAGE_SELF, &before);
    const auto big = outcome(
        local.uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("bench"), std::nullopt, sparse, 0));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    QFile f(sparse);
    f.open(QIODevice::ReadOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashed after the second memory reading, so this pass is not part of the growth.
    hash.addData(&f);
    const auto puts = server.requestsTo("/upload/");
    const bool same = !puts.empty() && puts.back().sha256 == hash.result().toHex().toStdString();
    std::printf("2 GiB sparse PUT: %s, %llu bytes arrived, SHA-256 %s, peak memory grew by %.1f MiB\n",
                big ? "ok" : qPrintable(big.failure().detail),
                puts.empty() ? 0ULL : static_cast<unsigned long long>(puts.back().bodyLength),
                same ? "identical" : "DIFFERENT",
                static_cast<double>(after.ru_maxrss - before.ru_maxrss) / 1024.0);
    return 0;
}
