// The pipeline at the link's limit: the real controller (scanner, readiness, queue, client) against the
// stand-in, with a burst of photos of 4-8 MB copied into the watch folder at once and then a lone photo
// every 5 s. Beside it, in the same run and alternating with it, its floors: a sequential client doing
// the same two requests per file over one kept-alive connection, and (on the venue link) the same bytes
// as one stream, what the link carries once headers and acknowledgements share it, beside its nominal
// time, bytes / rate.
//   bench_pipeline [--venue] [--delay ms] [--video-first | --parallel] [photos] [lone photos]
// --parallel: the burst with 1, 2 and 3 uploads side by side (no lone photos).
// --delay: the proxy's delay each way on the venue link (25 ms by default).
// --video-first: a 200 MB video lands just before the photos; how long the photos wait for it, in
// queue order and with photos first.
// --venue: inside a network namespace of its own (root only) loopback is limited to 20 Mbit/s with
// tc (an htb class on the client's leg), and every exchange goes through tools/delay-proxy adding 25 ms each
// way.
// --web-size: the burst is camera-like 24 MP JPEGs of 6-12 MB, sent by the app as they are and as web-size
// copies (2048 px), beside rclone (with --rclone) copying the originals; no lone photos.
// --web-only: with --web-size, the web-size copies alone (no originals, no rclone).
// --rclone: a peer beside them, `rclone copy` with its defaults (four transfers) of the same burst to
// `rclone serve webdav` behind the same link (Debian's rclone package, installed for this benchmark only).
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <set>
#include <thread>

#include "DirtyPeak.h"
#include "ProcessFigures.h"
#include "StandInServer.h"
#include "app/AppController.h"
#include "imaging/UploadCopyMaker.h"
#include "queue/UploadQueueRepository.h"
#include "support/CameraPhoto.h"
#include "support/FakeCredentialStore.h"
#include "support/FakePreferencesStore.h"
#include "support/TaskResult.h"

using namespace quillmora;
using quillmora::bench::loadAverage;

namespace {

constexpr double kVenueBitsPerSecond = 20e6;
constexpr int kVenueDelayMs = 25;

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Photos like a camera's: random bytes without a marker inside, the JPEG end-of-image marker last.
qint64 makePhoto(const QString& path, qint64 size, QRandomGenerator& random) {
    QByteArray data(size, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
    data.replace('\xFF', '\xFE');
    data[size - 2] = '\xFF';
    data[size - 1] = '\xD9';
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return size;
}

QByteArray makeCameraPhoto() {
    test::CameraPhoto camera;
    camera.width = 6000;
    camera.height = 4000;
    camera.noise = true;
    camera.orientation = 6;
    camera.captureTime = QStringLiteral("2026:07:04 21:15:03");
    camera.caption = QStringLiteral("Summer gala");
    return camera.bytes();
}

qint64 writeCameraPhoto(const QString& path, const QByteArray& photo, int index) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(photo);
    file.write(QByteArray("frame ") + QByteArray::number(index));
    return file.size();
}

// A card reader's copy: 1 MiB at a time. Answers when the last byte was written and the file closed.
qint64 copyFile(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        out.write(chunk);
    }
    out.close();
    return nowMs();
}

void waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done()) {
        loop.exec();
    }
}

struct AppFigures {
    double burstSeconds = 0;            // first photo written -> last photo done
    double writeSeconds = 0;            // copying the burst into the folder
    std::vector<double> loneLatencies;  // last write -> start of its PUT
    std::size_t connections = 0;
    qint64 putBytes = 0;  // what the PUTs carried
    // Between one PUT's last byte and the next one's head, at the stand-in: how long the link waited.
    double medianGapMs = 0;
    double longestGapMs = 0;
    double highestDirtyMiB = 0;  // private dirty at its highest during the burst, over the idle watch
};

// The real controller watching `watch` (emptied first), its baseline pass done.
std::unique_ptr<AppController> watchingController(const QString& apiUrl, const QString& watch,
                                                  bool photosFirst = false, int parallel = 1,
                                                  UploadSize size = UploadSize::Original) {
    QDir(watch).removeRecursively();
    QDir().mkpath(watch);
    AppControllerServices services;
    services.preferences = std::make_shared<test::FakePreferencesStore>();
    services.credentials = std::make_shared<test::FakeCredentialStore>();
    services.apiBaseUrl = QUrl(apiUrl);
    services.uploadCopyFolder = watch + QStringLiteral("-copies");
    auto controller = std::make_unique<AppController>(services);
    test::outcome(controller->initialize());
    AppSettings settings;
    settings.watchFolder = watch;
    settings.apiKey = QStringLiteral("demo-key");
    settings.linkId = QStringLiteral("bench");
    settings.photosFirst = photosFirst;
    settings.parallelUploads = parallel;
    settings.uploadSize = size;
    test::outcome(controller->saveSettings(settings));
    test::wait(controller->startWatching());
    waitUntil([] { return false; }, 2500);  // the baseline pass
    return controller;
}

AppFigures runApp(standin::StandInServer& service, const QString& apiUrl, const QString& work,
                  const QStringList& burst, const QStringList& lone, int parallel = 1,
                  UploadSize size = UploadSize::Original) {
    const QString watch = work + QStringLiteral("/watch");
    const std::unique_ptr<AppController> watching = watchingController(apiUrl, watch, false, parallel, size);
    AppController& controller = *watching;
    service.clearRequests();

    AppFigures figures;
    bench::DirtyPeak peak(std::chrono::milliseconds(5));
    qint64 firstWritten = 0;
    qint64 writeStarted = nowMs();
    qint64 writeEnded = 0;
    std::thread writer([&] {
        for (const QString& source : burst) {
            const qint64 at = copyFile(source, watch + QLatin1Char('/') + QFileInfo(source).fileName());
            if (firstWritten == 0) {
                firstWritten = at;
            }
        }
        writeEnded = nowMs();
    });
    waitUntil([&] { return controller.counters().done >= burst.size(); }, 3'600'000);
    const qint64 burstDone = nowMs();
    figures.highestDirtyMiB = peak.stop();
    writer.join();
    figures.burstSeconds = static_cast<double>(burstDone - firstWritten) / 1000.0;
    figures.writeSeconds = static_cast<double>(writeEnded - writeStarted) / 1000.0;
    std::set<int> ports;
    for (const auto& request : service.requests()) {
        ports.insert(request.remotePort);
        figures.putBytes += request.method == "PUT" ? static_cast<qint64>(request.bodyLength) : 0;
    }
    figures.connections = ports.size();
    std::vector<standin::RecordedRequest> bodies = service.requestsTo("/upload/");
    std::sort(bodies.begin(), bodies.end(),
              [](const auto& a, const auto& b) { return a.headSteadyMs < b.headSteadyMs; });
    std::vector<double> gaps;
    for (std::size_t i = 1; i < bodies.size(); ++i) {
        gaps.push_back(static_cast<double>(
            std::max<int64_t>(0, bodies[i].headSteadyMs - bodies[i - 1].bodyEndedSteadyMs)));
    }
    if (!gaps.empty()) {
        figures.longestGapMs = *std::max_element(gaps.begin(), gaps.end());
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        figures.medianGapMs = gaps[gaps.size() / 2];
    }

    for (const QString& source : lone) {
        waitUntil([] { return false; }, 5000);
        const QString name = QFileInfo(source).fileName();
        const qint64 written = copyFile(source, watch + QLatin1Char('/') + name);
        const int before = controller.counters().done;
        waitUntil([&] { return controller.counters().done > before; }, 120'000);
        for (const auto& put : service.requestsTo("/upload/")) {
            if (QString::fromStdString(put.path).endsWith(name)) {
                figures.loneLatencies.push_back(static_cast<double>(put.receivedAtMs - written) / 1000.0);
            }
        }
    }
    controller.dispose();
    QDir(watch).removeRecursively();
    return figures;
}

struct MixedFigures {
    double photosSeconds = 0;  // first write -> every photo done
    double allSeconds = 0;     // first write -> the video done too
};

// A long video copied in first, then the photos: how long the photos wait, in queue order or with
// photos first. Waits for the video as well, so that no upload of one run overlaps the next.
MixedFigures runMixed(const QString& apiUrl, const QString& work, const QString& video,
                      const QStringList& photos, bool photosFirst) {
    const QString watch = work + QStringLiteral("/watch");
    const std::unique_ptr<AppController> watching = watchingController(apiUrl, watch, photosFirst);
    AppController& controller = *watching;

    // Every change makes its item the newest, so the newest few show each photo as it ends.
    std::set<QString> photosDone;
    QObject::connect(&controller.queue(), &UploadQueueRepository::changed, [&] {
        for (const UploadQueueItem& item : controller.queue().recentItems()) {
            if (item.status == UploadStatus::Done && !item.fileName.endsWith(QStringLiteral(".mp4"))) {
                photosDone.insert(item.fileName);
            }
        }
    });
    const qint64 started = nowMs();
    std::thread writer([&] {
        copyFile(video, watch + QStringLiteral("/") + QFileInfo(video).fileName());
        for (const QString& source : photos) {
            copyFile(source, watch + QLatin1Char('/') + QFileInfo(source).fileName());
        }
    });
    MixedFigures figures;
    waitUntil([&] { return photosDone.size() >= static_cast<std::size_t>(photos.size()); }, 3'600'000);
    figures.photosSeconds = static_cast<double>(nowMs() - started) / 1000.0;
    waitUntil([&] { return controller.counters().done >= photos.size() + 1; }, 3'600'000);
    figures.allSeconds = static_cast<double>(nowMs() - started) / 1000.0;
    writer.join();
    controller.dispose();
    QDir(watch).removeRecursively();
    return figures;
}

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The upload URL for `fileName`, asked for over `curl`'s connection.
std::string askUploadUrl(CURL* curl, const QString& apiUrl, const QString& fileName) {
    const QByteArray json = "{\"apiKey\":\"demo-key\",\"linkId\":\"bench\",\"fileName\":\"" +
                            fileName.toUtf8() + "\",\"takenAt\":1}";
    std::string answer;
    curl_slist* headers = curl_slist_append(nullptr, "Authorization: Bearer demo-key");
    headers = curl_slist_append(headers, "Content-Type: application/json");
    const QByteArray url = (apiUrl + QStringLiteral("/getuploadurl")).toUtf8();
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_perform(curl);
    curl_slist_free_all(headers);
    const auto start = answer.find("\"uploadUrl\":\"") + 13;
    return answer.substr(start, answer.find('"', start) - start);
}

// A PUT of `size` bytes over `curl`'s connection, read from `body` (a FILE*, or what `read` takes),
// without waiting for a 100-continue.
void put(CURL* curl, const std::string& url, const char* contentType, curl_off_t size, void* body,
         curl_read_callback read = nullptr) {
    curl_slist* headers = curl_slist_append(nullptr, contentType);
    headers = curl_slist_append(headers, "Expect:");
    std::string ignored;
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, size);
    curl_easy_setopt(curl, CURLOPT_READDATA, body);
    if (read) {
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, read);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ignored);
    curl_easy_perform(curl);
    curl_slist_free_all(headers);
}

// The floor: one handle, so one kept-alive connection; per file the same two requests as the app.
double runSequential(const QString& apiUrl, const QStringList& files) {
    CURL* curl = curl_easy_init();
    const qint64 started = nowMs();
    for (const QString& path : files) {
        const std::string uploadUrl = askUploadUrl(curl, apiUrl, QFileInfo(path).fileName());
        FILE* body = std::fopen(QFile::encodeName(path).constData(), "rb");
        put(curl, uploadUrl, "Content-Type: image/jpeg", static_cast<curl_off_t>(QFileInfo(path).size()),
            body);
        std::fclose(body);
    }
    curl_easy_cleanup(curl);
    return static_cast<double>(nowMs() - started) / 1000.0;
}

// What the link itself carries: the burst's bytes as one PUT, back to back over one connection, with
// no exchange between files; TCP/IP headers and acknowledgements share the link as for the app.
double runOneStream(const QString& apiUrl, const QStringList& files) {
    struct Reader {
        QStringList files;
        qsizetype next = 0;
        FILE* open = nullptr;
    } reader{files};
    qint64 bytes = 0;
    for (const QString& path : files) {
        bytes += QFileInfo(path).size();
    }
    CURL* curl = curl_easy_init();
    const qint64 started = nowMs();
    const std::string uploadUrl = askUploadUrl(curl, apiUrl, QStringLiteral("burst.bin"));
    put(
        curl, uploadUrl, "Content-Type: application/octet-stream", static_cast<curl_off_t>(bytes), &reader,
        +[](char* buffer, size_t size, size_t count, void* data) {
            auto* from = static_cast<Reader*>(data);
            while (true) {
                if (from->open == nullptr) {
                    if (from->next == from->files.size()) {
                        return size_t{0};
                    }
                    from->open =
                        std::fopen(QFile::encodeName(from->files.at(from->next++)).constData(), "rb");
                }
                const size_t read = std::fread(buffer, 1, size * count, from->open);
                if (read > 0) {
                    return read;
                }
                std::fclose(from->open);
                from->open = nullptr;
            }
        });
    curl_easy_cleanup(curl);
    return static_cast<double>(nowMs() - started) / 1000.0;
}

// Root only, inside a network namespace of its own: the client's leg of loopback (to and from the
// proxies' ports) limited like venue wifi, 20 Mbit/s shared by both directions; the proxy's leg to the
// server stays free, so each byte is limited once. Says why not otherwise.
QString limitLoopback(const std::vector<int>& proxyPorts) {
    if (::geteuid() != 0) {
        return QStringLiteral("not root: no network namespace, so no rate limit");
    }
    QByteArray script =
        "ip link set lo up && ip link set lo mtu 1500 && "
        "tc qdisc add dev lo root handle 1: htb default 20 && "
        "tc class add dev lo parent 1: classid 1:10 htb rate 20mbit ceil 20mbit burst 32k quantum 1514 && "
        "tc class add dev lo parent 1: classid 1:20 htb rate 10gbit quantum 60000";
    for (const int proxyPort : proxyPorts) {
        const QByteArray port = QByteArray::number(proxyPort);
        script += " && tc filter add dev lo parent 1: protocol ip u32 match ip dport " + port +
                  " 0xffff flowid 1:10 && tc filter add dev lo parent 1: protocol ip u32 match ip sport " +
                  port + " 0xffff flowid 1:10";
    }
    const int rc = std::system(script.constData());
    return rc == 0 ? QString() : QStringLiteral("tc refused the rate limit");
}

// A delay line in front of `port`; its own port.
int startProxy(QProcess& proxy, int port, int delayMs) {
    proxy.start(QStringLiteral(DELAY_PROXY_BINARY),
                {QStringLiteral("0"), QString::number(port), QString::number(delayMs)});
    proxy.waitForReadyRead(5000);
    return proxy.readLine().trimmed().mid(10).toInt();
}

// A port nothing listens on now, for a server that cannot be told to take any.
int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// The peer: `rclone copy` of the burst's folder to a WebDAV server behind the link, its defaults as
// shipped; seconds, or a negative number when it failed. Each run copies to a new folder (the server
// keeps its listing for minutes, so an emptied one would look full); the one before is removed.
double runRclone(const QString& rclone, const QString& from, const QString& webdavUrl, const QString& sink) {
    static int runs = 0;
    QDir(sink + QStringLiteral("/run-%1").arg(runs)).removeRecursively();
    ++runs;
    QProcess copy;
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = nowMs();
    copy.start(rclone, {QStringLiteral("copy"), from, QStringLiteral(":webdav:run-%1").arg(runs),
                        QStringLiteral("--webdav-url=") + webdavUrl, QStringLiteral("--config=/dev/null")});
    copy.waitForFinished(-1);
    const double seconds = static_cast<double>(nowMs() - started) / 1000.0;
    return copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool venue = args.removeAll(QStringLiteral("--venue")) > 0;
    // A 200 MB video ahead of the photos, each run with photos first off and on.
    const bool videoFirst = args.removeAll(QStringLiteral("--video-first")) > 0;
    const bool parallel = args.removeAll(QStringLiteral("--parallel")) > 0;
    const bool withRclone = args.removeAll(QStringLiteral("--rclone")) > 0;
    const bool webSize = args.removeAll(QStringLiteral("--web-size")) > 0;
    const bool webOnly = args.removeAll(QStringLiteral("--web-only")) > 0;
    int delayMs = kVenueDelayMs;
    if (const qsizetype at = args.indexOf(QStringLiteral("--delay")); at >= 0 && at + 1 < args.size()) {
        delayMs = args.at(at + 1).toInt();
        args.remove(at, 2);
    }
    const QString linkName = venue ? QStringLiteral("venue link (20 Mbit/s, +%1 ms each way)").arg(delayMs)
                                   : QStringLiteral("loopback");
    const int photos = args.value(0, QStringLiteral("100")).toInt();
    const int lonePhotos = args.value(1, QStringLiteral("10")).toInt();

    // The venue link needs a network of its own: run again inside a new namespace.
    if (venue && qEnvironmentVariableIsEmpty("QUILLMORA_BENCH_IN_NETNS") && ::geteuid() == 0) {
        qputenv("QUILLMORA_BENCH_IN_NETNS", "1");
        std::vector<char*> child{const_cast<char*>("unshare"), const_cast<char*>("-n"), argv[0]};
        for (int i = 1; i < argc; ++i) {
            child.push_back(argv[i]);
        }
        child.push_back(nullptr);
        ::execvp("unshare", child.data());
        std::perror("unshare");  // goes on below, without the rate limit
        qunsetenv("QUILLMORA_BENCH_IN_NETNS");
    }
    QString linkNote;
    const bool ownNetwork = !qEnvironmentVariableIsEmpty("QUILLMORA_BENCH_IN_NETNS");
    if (venue && !ownNetwork) {
        linkNote = QStringLiteral("no network namespace of its own (root only), so no rate limit");
    } else if (venue && std::system("ip link set lo up") != 0) {  // before anything listens on it
        linkNote = QStringLiteral("loopback could not be brought up");
    }

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    QDir().mkpath(source);
    QRandomGenerator random(20261216);
    QStringList burst;
    QStringList lone;
    qint64 burstBytes = 0;
    // A camera's 24 MP photo, made once; each file gets bytes of its own after the image's end, so no two
    // have one content (decoders stop at the end marker).
    const QByteArray cameraPhoto = webSize ? makeCameraPhoto() : QByteArray();
    for (int i = 0; i < (webSize ? photos : photos + lonePhotos); ++i) {
        const QString path = source + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        const qint64 size = webSize ? writeCameraPhoto(path, cameraPhoto, i)
                                    : makePhoto(path, 4'000'000 + random.bounded(4'000'000), random);
        if (i < photos) {
            burst << path;
            burstBytes += size;
        } else {
            lone << path;
        }
    }

    standin::StandInServer::Options options;
    options.discard = true;
    options.hashUploads = false;
    standin::StandInServer service(options);
    service.start();
    QString apiUrl = QString::fromStdString(service.baseUrl());
    QProcess proxy;
    std::vector<int> limited;
    if (venue) {
        limited.push_back(startProxy(proxy, QUrl(apiUrl).port(), delayMs));
        apiUrl = QStringLiteral("http://127.0.0.1:%1").arg(limited.back());
    }
    // The peer's server, on the same link.
    const QString rclone = withRclone ? QStandardPaths::findExecutable(QStringLiteral("rclone")) : QString();
    QProcess webdav;
    QProcess webdavProxy;
    QString webdavUrl;
    QTemporaryDir webdavSink(QStringLiteral("/dev/shm/quillmora-webdav-XXXXXX"));  // in memory, as the
                                                                                   // stand-in's sink
    if (withRclone && rclone.isEmpty()) {
        std::printf("note: no rclone (apt-get install rclone): the peer is left out\n");
    } else if (withRclone) {
        const int port = freePort();
        webdav.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        webdav.start(rclone,
                     {QStringLiteral("serve"), QStringLiteral("webdav"), webdavSink.path(),
                      QStringLiteral("--addr=127.0.0.1:%1").arg(port), QStringLiteral("--config=/dev/null")});
        QThread::sleep(1);  // until it listens
        const int front = venue ? startProxy(webdavProxy, port, delayMs) : port;
        if (venue) {
            limited.push_back(front);
        }
        webdavUrl = QStringLiteral("http://127.0.0.1:%1").arg(front);
    }
    if (venue && linkNote.isEmpty()) {
        linkNote = limitLoopback(limited);
    }
    // The burst alone in a folder of its own, for the peer.
    const QString burstFolder = dir.filePath(QStringLiteral("burst"));
    for (const QString& path : webdavUrl.isEmpty() ? QStringList() : burst) {
        QDir().mkpath(burstFolder);
        QFile::copy(path, burstFolder + QLatin1Char('/') + QFileInfo(path).fileName());
    }
    // The presigned URLs name the proxy too, so the PUTs take the same path.
    service.setUploadBaseUrl(apiUrl.toStdString());
    standin::StandInServer& target = service;

    const QString work = dir.filePath(QStringLiteral("work"));
    if (videoFirst) {
        const QString video = source + QStringLiteral("/CLIP_0001.mp4");
        const qint64 videoBytes = makePhoto(video, 200'000'000, random);
        std::printf("%s: a %.0f MB video, then %d photos (%.0f MB)\n", qPrintable(linkName),
                    static_cast<double>(videoBytes) / 1e6, photos, static_cast<double>(burstBytes) / 1e6);
        if (!linkNote.isEmpty()) {
            std::printf("note: %s\n", qPrintable(linkNote));
        }
        for (int round = 1; round <= 2; ++round) {
            for (const bool photosFirst : {false, true}) {
                const QString before = loadAverage();
                const MixedFigures figures = runMixed(apiUrl, work, video, burst, photosFirst);
                std::printf(
                    "round %d  %-14s photos all online after %.1f s, video too after %.1f s   [load %s]\n",
                    round, photosFirst ? "photos first:" : "queue order:", figures.photosSeconds,
                    figures.allSeconds, qPrintable(before));
                std::fflush(stdout);
            }
        }
        if (venue) {
            proxy.kill();
            proxy.waitForFinished();
        }
        return 0;
    }
    if (webSize) {
        UploadCopyMaker::initialize();
        std::printf(
            "%s: %d camera photos of 24 MP (%.0f MB, %.1f MB each) at once, as they are and at web "
            "size\n",
            qPrintable(linkName), photos, static_cast<double>(burstBytes) / 1e6,
            static_cast<double>(burstBytes) / 1e6 / photos);
        if (!linkNote.isEmpty()) {
            std::printf("note: %s\n", qPrintable(linkNote));
        }
        for (int round = 1; round <= 2; ++round) {
            const QString before = loadAverage();
            AppFigures originals;
            if (!webOnly) {
                originals = runApp(target, apiUrl, work, burst, {}, 1, UploadSize::Original);
                std::printf(
                    "round %d  app, originals: %.1f s (%.0f MB sent); link idle between PUTs: median %.0f "
                    "ms, "
                    "longest %.0f ms; private dirty +%.1f MiB   [load %s]\n",
                    round, originals.burstSeconds, static_cast<double>(originals.putBytes) / 1e6,
                    originals.medianGapMs, originals.longestGapMs, originals.highestDirtyMiB,
                    qPrintable(before));
                std::fflush(stdout);
            }
            double peer = 0;
            if (!webdavUrl.isEmpty() && !webOnly) {
                const QString before2 = loadAverage();
                peer = runRclone(rclone, burstFolder, webdavUrl, webdavSink.path());
                std::printf("round %d  rclone copy of the originals: %.1f s   [load %s]\n", round, peer,
                            qPrintable(before2));
                std::fflush(stdout);
            }
            const QString before3 = loadAverage();
            const AppFigures web = runApp(target, apiUrl, work, burst, {}, 1, UploadSize::Web);
            const double link = static_cast<double>(web.putBytes) * 8.0 / kVenueBitsPerSecond;
            std::printf(
                "round %d  app, web size: %.1f s (%.1f MB sent); link idle between PUTs: median %.0f ms, "
                "longest "
                "%.0f ms; private dirty +%.1f MiB\n",
                round, web.burstSeconds, static_cast<double>(web.putBytes) / 1e6, web.medianGapMs,
                web.longestGapMs, web.highestDirtyMiB);
            std::printf(
                "round %d  web / originals = %.3f%s; web / link time of the copies' bytes = %.2f   [load "
                "%s]\n",
                round, originals.burstSeconds > 0 ? web.burstSeconds / originals.burstSeconds : 0.0,
                peer > 0 ? qPrintable(
                               QStringLiteral(", web / rclone = %1").arg(web.burstSeconds / peer, 0, 'f', 3))
                         : "",
                venue ? web.burstSeconds / link : 0.0, qPrintable(before3));
            std::fflush(stdout);
        }
        for (QProcess* running : {&proxy, &webdavProxy, &webdav}) {
            running->kill();
            running->waitForFinished();
        }
        return 0;
    }
    if (parallel) {
        std::printf("%s: %d photos (%.0f MB) at once, 1 to 3 uploads side by side\n", qPrintable(linkName),
                    photos, static_cast<double>(burstBytes) / 1e6);
        if (!linkNote.isEmpty()) {
            std::printf("note: %s\n", qPrintable(linkNote));
        }
        for (int round = 1; round <= 2; ++round) {
            for (const int side : {1, 2, 3}) {
                const QString before = loadAverage();
                const AppFigures figures = runApp(target, apiUrl, work, burst, {}, side);
                std::printf("round %d  app, %d at once: burst %.1f s, %zu connections   [load %s]\n", round,
                            side, figures.burstSeconds, figures.connections, qPrintable(before));
                std::fflush(stdout);
            }
            const QString before = loadAverage();
            const double sequential = runSequential(apiUrl, burst);
            std::printf("round %d  sequential keep-alive client: %.1f s   [load %s]\n", round, sequential,
                        qPrintable(before));
            if (venue) {
                std::printf("round %d  link time (bytes / 20 Mbit/s): %.1f s\n", round,
                            static_cast<double>(burstBytes) * 8.0 / kVenueBitsPerSecond);
            }
            std::fflush(stdout);
        }
        if (venue) {
            proxy.kill();
            proxy.waitForFinished();
        }
        return 0;
    }
    std::printf("%s: %d photos (%.0f MB) at once, then %d lone photos 5 s apart\n", qPrintable(linkName),
                photos, static_cast<double>(burstBytes) / 1e6, lonePhotos);
    if (!linkNote.isEmpty()) {
        std::printf("note: %s\n", qPrintable(linkNote));
    }
    for (int round = 1; round <= 2; ++round) {
        const QString before = loadAverage();
        const AppFigures figures = runApp(target, apiUrl, work, burst, lone);
        std::vector<double> latencies = figures.loneLatencies;
        std::sort(latencies.begin(), latencies.end());
        const double median = latencies.empty() ? 0 : latencies[latencies.size() / 2];
        std::printf(
            "round %d  app: burst %.1f s (copy into the folder took %.1f s), %zu connections; lone "
            "photo last write -> PUT start: median %.2f s, max %.2f s   [load %s]\n",
            round, figures.burstSeconds, figures.writeSeconds, figures.connections, median,
            latencies.empty() ? 0 : latencies.back(), qPrintable(before));
        const QString before2 = loadAverage();
        const double sequential = runSequential(apiUrl, burst);
        std::printf("round %d  sequential keep-alive client: %.1f s   [load %s]\n", round, sequential,
                    qPrintable(before2));
        if (!webdavUrl.isEmpty()) {
            const QString before3 = loadAverage();
            const double peer = runRclone(rclone, burstFolder, webdavUrl, webdavSink.path());
            std::printf(
                "round %d  rclone copy (its defaults) to WebDAV: %.1f s; app / rclone = %.2f   [load %s]\n",
                round, peer, figures.burstSeconds / peer, qPrintable(before3));
        }
        if (venue) {
            const QString before4 = loadAverage();
            const double stream = runOneStream(apiUrl, burst);
            const double link = static_cast<double>(burstBytes) * 8.0 / kVenueBitsPerSecond;
            std::printf(
                "round %d  the same bytes as one stream: %.1f s; app / stream = %.3f   [load %s]\n"
                "round %d  link time (bytes / 20 Mbit/s): %.1f s; app / link = %.2f, app / sequential "
                "= %.2f\n",
                round, stream, figures.burstSeconds / stream, qPrintable(before4), round, link,
                figures.burstSeconds / link, figures.burstSeconds / sequential);
        } else {
            std::printf("round %d  app - sequential = %.2f s (goal: at most one readiness wait, 0.8 s)\n",
                        round, figures.burstSeconds - sequential);
        }
        std::fflush(stdout);
    }
    if (venue) {
        proxy.kill();
        proxy.waitForFinished();
    }
    for (QProcess* peer : {&webdavProxy, &webdav}) {
        peer->kill();
        peer->waitForFinished();
    }
    return 0;
}
