#include <sys/resource.h>

#include <httplib.h>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <atomic>
#include <thread>

#include "StandInServer.h"
#include "support/FileHash.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"
#include "uploader/QuillmoraApiClient.h"
#include "uploader/ServiceRequestError.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace quillmora::standin;
using namespace std::chrono_literals;

namespace {

// An empty optional stands for success, so a test can first verify that there is a failure and
// then read its fields. failure() is read only when the result is false.
template <typename T>
std::optional<Failure> failureOf(const Result<T>& result) {
    return result ? std::nullopt : std::optional<Failure>(result.failure());
}

// The failure's text names this kind of failed exchange: "ServiceRequestError [bad response]: …".
bool names(const Failure& failure, ServiceErrorKind kind) {
    // The match is anchored at the start and takes in the closing bracket and colon, so a label
    // that turns up later in the text, or one that is merely the beginning of a longer label, does
    // not count.
    return failure.detail.startsWith(QStringLiteral("ServiceRequestError [") + label(kind) +
                                     QStringLiteral("]: "));
}

}  // namespace

// The fixture behind the tests. Helpers that are not slots stay outside the private slots section,
// because Qt Test runs each private slot there as a test, apart from init, cleanup and the _data
// functions.
class TestApiClient : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;
    // Members are destroyed in reverse order: the client goes before the server it talks to, and
    // the server before the tree that holds its store directory. Keep the declarations in this
    // order.
    std::unique_ptr<StandInServer> service;
    std::unique_ptr<QuillmoraApiClient> client;

    // Read from the running server on each call, since startService may have replaced it and the
    // address with it.
    QUrl base() const { return QUrl(QString::fromStdString(service->baseUrl())); }

    // Replaces server and client together, because the client is built on the address of one
    // particular server. A test that needs other options calls this again after init; the first
    // server is then gone, with its rules and recorded requests. The options come by value, so the
    // store directory can be filled in here whatever the caller passed.
    void startService(StandInServer::Options options = {}) {
        options.storeDir = tree->filePath(QStringLiteral("store")).toStdString();
        service = std::make_unique<StandInServer>(options);
        QVERIFY(service->start() > 0);
        HttpClientOptions http;
        http.lowSpeedTime = 2s;  // stalls are tested in seconds, not minutes
        http.connectTimeout = 2s;
        client = std::make_unique<QuillmoraApiClient>(base(), http);
    }

    // Returns an empty optional when the fetch unexpectedly succeeds, so callers verify the
    // optional before they dereference it.
    std::optional<Failure> fetchFails(const QString& key = QStringLiteral("demo-key")) {
        return failureOf(outcome(client->fetchEventsAndAlbums(key)));
    }

private Q_SLOTS:
    // Qt Test calls this before each row of a data-driven test too, so no rule, recorded request
    // or file of one row is seen by the next.
    void init() {
        tree = std::make_unique<TempTree>();
        startService();
    }
    // The client is dropped first so that it never outlives its server. The tree stays until the
    // next init replaces it or the fixture itself is destroyed.
    void cleanup() {
        client.reset();
        service.reset();
    }

    // A single recorded request shows that the bearer header was accepted at the first try,
    // without the fallback to the other key header.
    void eventsForAKnownKey() {
        auto result = outcome(client->fetchEventsAndAlbums(QStringLiteral("demo-key")));
        QVERIFY2(result, why(result));
        QCOMPARE(result.value().size(), 3);
        QCOMPARE(result.value().at(1).albums.at(0).id, QStringLiteral("keynote"));
        const auto requests = service->requests();
        QCOMPARE(requests.size(), 1u);
        QCOMPARE(requests[0].header("authorization"), std::string("Bearer demo-key"));
        // rfind with position 0 can match only at the very start, so this is a prefix test that
        // leaves the version after the slash open.
        QVERIFY(requests[0].header("user-agent").rfind("QuillMoraFolderUploader/", 0) == 0);
    }

    // The server takes this key only in its own header. The bearer request is therefore answered
    // 401, and the client asks a second time with x-api-key and without Authorization.
    void unauthorizedFallsBackToTheKeyHeaderOnce() {
        StandInServer::Options options;
        options.headerOnlyKeys = {"header-key"};
        startService(options);
        auto ok = outcome(client->fetchEventsAndAlbums(QStringLiteral("header-key")));
        QVERIFY2(ok, why(ok));
        auto requests = service->requests();
        QCOMPARE(requests.size(), 2u);
        QCOMPARE(requests[1].header("x-api-key"), std::string("header-key"));
        QVERIFY(!requests[1].hasHeader("authorization"));

        // Without this the two requests of the first half would be counted again, and the check
        // for exactly two at the end would see four.
        service->clearRequests();
        const auto error = fetchFails(QStringLiteral("wrong"));
        QVERIFY(error);
        QVERIFY(names(*error, ServiceErrorKind::BadStatus));
        QCOMPARE(error->kind, FailureKind::KeyRejected);
        QCOMPARE(error->httpStatus, 401);
        QCOMPARE(service->requests().size(), 2u);  // no third attempt
    }

    // The requests column does double duty: it is the number of requests expected and also how
    // many times the rule answers. The error kind travels as an int and is cast back in the test.
    void badAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("requests");
        QTest::addColumn<FailureKind>("failureKind");
        // An error answer's body is decoded and read: a key the service calls disabled is told apart.
        QTest::newRow("403 disabled, JSON")
            << 403 << R"({"message":"Key disabled"})"
            << "application/json" << int(ServiceErrorKind::BadStatus) << 1 << FailureKind::KeyDisabled;
        // Two requests, because a 401 alone sets off the retry with the other key header; the 403
        // rows show that other refusals are final after one. Upper case in the body shows that the
        // word is matched without regard to case.
        QTest::newRow("401 disabled, text, after the fallback")
            << 401 << "This key is DISABLED"
            << "text/plain" << int(ServiceErrorKind::BadStatus) << 2 << FailureKind::KeyDisabled;
        QTest::newRow("403 other words")
            << 403 << R"({"error":"not yours"})"
            << "application/json" << int(ServiceErrorKind::BadStatus) << 1 << FailureKind::Refused;
        QTest::newRow("500 with JSON")
            << 500 << R"({"error":"boom"})"
            << "application/json" << int(ServiceErrorKind::BadStatus) << 1 << FailureKind::ServerError;
        QTest::newRow("502 plain text")
            << 502 << "Bad gateway"
            << "text/plain" << int(ServiceErrorKind::BadStatus) << 1 << FailureKind::ServerError;
        QTest::newRow("429 empty") << 429 << ""
                                   << "text/plain" << int(ServiceErrorKind::BadStatus) << 1
                                   << FailureKind::TooManyRequests;
        QTest::newRow("404 empty") << 404 << ""
                                   << "text/plain" << int(ServiceErrorKind::BadStatus) << 1
                                   << FailureKind::Refused;
        // A non-empty 200 answer that is not the expected JSON object is a failure, and not one of
        // status: the failure carries no HTTP status, although the exchange itself had one.
        QTest::newRow("200 HTML page")
            << 200 << "<html><body>Login</body></html>"
            << "text/html" << int(ServiceErrorKind::Other) << 1 << FailureKind::UploadFailed;
        QTest::newRow("200 JSON array")
            << 200 << "[1,2]"
            << "application/json" << int(ServiceErrorKind::Other) << 1 << FailureKind::UploadFailed;
        // The body is decoded before the status is judged. A body announced as JSON that does not
        // parse therefore hides the 500, while the plain-text 502 above keeps its status.
        QTest::newRow("500 malformed JSON")
            << 500 << "{oops"
            << "application/json" << int(ServiceErrorKind::Other) << 1 << FailureKind::UploadFailed;
    }
    void badAnswers() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, contentType);
        QFETCH(int, kind);
        QFETCH(int, requests);
        QFETCH(FailureKind, failureKind);
        StandInRule rule;
        rule.pathPrefix = "/geteventsandalbums";
        rule.status = status;
        rule.body = body.toStdString();
        rule.contentType = contentType.toStdString();
        // The rule has to last as long as the client keeps asking. With one use, the retry in the
        // 401 row would get past the rule to the server's ordinary answer.
        rule.times = requests;
        service->addRule(rule);
        const auto error = fetchFails();
        QVERIFY(error);
        QVERIFY2(names(*error, ServiceErrorKind(kind)), qPrintable(error->detail));
        QCOMPARE(error->kind, failureKind);
        QCOMPARE(int(service->requests().size()), requests);
        // An HTTP status is present exactly when the failure is about the status; for an
        // unreadable body it must be absent, so callers cannot mistake a 200 for the cause.
        if (ServiceErrorKind(kind) == ServiceErrorKind::BadStatus) {
            QCOMPARE(error->httpStatus, status);
        } else {
            QVERIFY(!error->httpStatus);
        }
    }

    // An empty body is not run through the check that rejects the HTML page and the JSON array:
    // with status 200 it counts as an empty list. The upload-URL request treats the same answer as
    // a failure.
    void emptySuccessfulAnswerMeansNoEvents() {
        StandInRule rule;
        rule.pathPrefix = "/geteventsandalbums";
        rule.status = 200;
        service->addRule(rule);
        auto result = outcome(client->fetchEventsAndAlbums(QStringLiteral("demo-key")));
        QVERIFY(result);
        QVERIFY(result.value().isEmpty());
    }

    // Nothing is expected to listen on this loopback port, so the connection is refused at once
    // and the test does not wait for a connect timeout.
    void refusedConnectionIsConnectFailed() {
        QuillmoraApiClient nowhere(QUrl(QStringLiteral("http://127.0.0.1:1")));
        auto result = outcome(nowhere.fetchEventsAndAlbums(QStringLiteral("k")));
        QVERIFY(!result);
        QVERIFY(names(result.failure(), ServiceErrorKind::ConnectFailed));
        QCOMPARE(result.failure().kind, FailureKind::Unreachable);
    }

    // The expected bodies are whole strings, which pins the order of the fields, the absence of
    // spaces, non-ASCII letters left unescaped and a negative takenAt. An absent album and an
    // empty one both leave the field out altogether; a present one comes last.
    void uploadUrlRequestBody_data() {
        QTest::addColumn<std::optional<QString>>("albumId");
        QTest::addColumn<QString>("expected");
        const QString head =
            QStringLiteral(R"({"apiKey":"demo-key","linkId":"ev","fileName":"Größe 1.jpg","takenAt":-2)");
        QTest::newRow("absent") << std::optional<QString>() << head + QStringLiteral("}");
        QTest::newRow("empty") << std::optional<QString>(QString()) << head + QStringLiteral("}");
        QTest::newRow("present, last")
            << std::optional<QString>(QStringLiteral("al")) << head + QStringLiteral(R"(,"albumId":"al"})");
    }
    void uploadUrlRequestBody() {
        QFETCH(std::optional<QString>, albumId);
        QFETCH(QString, expected);
        auto result = outcome(client->getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("ev"), albumId,
                                                   QStringLiteral("Größe 1.jpg"), -2));
        QVERIFY2(result, why(result));
        const auto requests = service->requestsTo("/getuploadurl");
        QCOMPARE(requests.size(), 1u);
        QCOMPARE(QString::fromStdString(requests[0].body), expected);
        QCOMPARE(requests[0].header("content-type"), std::string("application/json"));
        // The length counts UTF-8 bytes, not characters: ö and ß take two bytes each, so the
        // number is two higher than the length of the QString.
        QCOMPARE(requests[0].header("content-length"), std::to_string(expected.toUtf8().size()));
        QCOMPARE(requests[0].header("authorization"), std::string("Bearer demo-key"));
    }

    // With no body there is no address to upload to, so a 200 is not enough here.
    void uploadUrlAnswerWithoutBodyFails() {
        StandInRule rule;
        rule.pathPrefix = "/getuploadurl";
        rule.status = 200;
        service->addRule(rule);
        auto result = outcome(client->getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("ev"),
                                                   std::nullopt, QStringLiteral("a.jpg"), 1));
        QVERIFY(!result);  // not a failed exchange: an answer that cannot be read
        QCOMPARE(result.failure().kind, FailureKind::Other);
        // Two enums have a value named Other. The failure is FailureKind::Other, yet its text must
        // not be that of a ServiceRequestError with ServiceErrorKind::Other.
        QVERIFY(!names(result.failure(), ServiceErrorKind::Other));
    }

    void uploadsAFileByteIdenticalWithoutTheKey() {
        // 3 MiB + 17 is 3145745 bytes, a size that does not divide evenly into power-of-two
        // buffers, so a short last chunk is part of the test. The upper-case extension must still
        // give image/jpeg.
        const QString path = tree->write(QStringLiteral("IMG_7.JPG"), 3 * 1024 * 1024 + 17, 'q');
        qint64 lastSent = 0, lastTotal = 0;
        auto result = outcome(client->uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("ev"),
                                                      QStringLiteral("party"), path, 1'700'000'000'000,
                                                      [&](qint64 sent, qint64 total) {
                                                          lastSent = sent;
                                                          lastTotal = total;
                                                      }));
        QVERIFY2(result, why(result));
        // Progress calls may still be waiting in the event loop when the result is there, so this
        // polls while events run. It would also pass if the callback had never run, with both
        // values at 0; the check on the total below rules that out.
        QTRY_COMPARE(lastSent, lastTotal);
        QCOMPARE(lastTotal, 3 * 1024 * 1024 + 17);
        const auto puts = service->requestsTo("/upload/");
        QCOMPARE(puts.size(), 1u);
        QCOMPARE(puts[0].method, std::string("PUT"));
        QCOMPARE(QString::fromStdString(puts[0].sha256), sha256Of(path));
        QCOMPARE(puts[0].header("content-type"), std::string("image/jpeg"));
        QCOMPARE(puts[0].header("content-length"), std::to_string(3 * 1024 * 1024 + 17));
        // The upload URL carries its own permission, so the key must not be sent along to the
        // storage in either header form.
        QVERIFY(!puts[0].hasHeader("authorization") && !puts[0].hasHeader("x-api-key"));
        // The stored path shows that event and album both reached the server and that the file
        // kept its name.
        QVERIFY(QString::fromStdString(puts[0].storedPath).endsWith(QStringLiteral("/ev/party/IMG_7.JPG")));
    }

    // The cap holds the body back (2.5 MiB at 1 MiB/s takes 2.5 s where loopback needs milliseconds) and
    // changes nothing that arrives.
    void uploadSpeedCapHoldsTheBodyBack() {
        const QString path = tree->write(QStringLiteral("capped.jpg"), 5 * 512 * 1024, 'c');
        // Bytes per second, set before the upload starts.
        client->setUploadRateLimit(1024 * 1024);
        QElapsedTimer clock;
        clock.start();
        auto result = outcome(
            client->uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("ev"), std::nullopt, path, 1));
        QVERIFY2(result, why(result));
        // Only a lower bound is checked, so a slow machine cannot fail the test. It lies a second
        // under the computed 2.5 s, which leaves room for a first burst that the cap lets through.
        QVERIFY2(clock.elapsed() >= 1500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(QString::fromStdString(service->requestsTo("/upload/").at(0).sha256), sha256Of(path));
    }

    // Uploads side by side share one cap, and a cap lowered mid-upload applies at once: 2 x 1.25 MiB at
    // 1 MiB/s together take 2.5 s, where a cap per upload would let them through in 1.25 s.
    void uploadsSideBySideShareTheCap() {
        const QString first = tree->write(QStringLiteral("one.jpg"), 5 * 256 * 1024, 'a');
        const QString second = tree->write(QStringLiteral("two.jpg"), 5 * 256 * 1024, 'b');
        // Starts high on purpose. At 4 MiB/s the 2.5 MiB of both files would be through in about
        // 0.6 s, so the time check below fails if the lowered cap is ignored.
        client->setUploadRateLimit(4 * 1024 * 1024);
        QElapsedTimer clock;
        clock.start();
        // Neither result is awaited until both calls are made and the cap is lowered. Awaiting the
        // first one here would run the uploads one after the other, and the test would no longer
        // say anything about sharing.
        auto one =
            client->uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("ev"), std::nullopt, first, 1);
        auto two = client->uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("ev"), std::nullopt,
                                           second, 1);
        client->setUploadRateLimit(1024 * 1024);
        QVERIFY(outcome(std::move(one)));
        QVERIFY(outcome(std::move(two)));
        // 2000 ms lies between the 1.25 s that separate caps would need and the 2.5 s of a shared
        // one, so it tells the two apart.
        QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(service->requestsTo("/upload/").size(), 2u);
    }

    // The type named in the upload URL goes out in place of image/jpeg, which the name alone would
    // give. The value is percent-decoded on the way, so %2F arrives as a slash.
    void queryContentTypeWinsOnThePut() {
        const QString path = tree->write(QStringLiteral("a.jpg"), 2000);
        auto url = outcome(client->getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("ev"),
                                                std::nullopt, QStringLiteral("a.jpg"), 1));
        QUrl target = url.value().uploadUrl;
        target.setQuery(QStringLiteral("Content-Type=application%2Fx-custom"));
        QVERIFY(outcome(client->uploadFileToPresignedUrl(path, target)));
        QCOMPARE(service->requestsTo("/upload/").at(0).header("content-type"),
                 std::string("application/x-custom"));
    }

    // A line break in the upload URL's media type never reaches the PUT's head: the server reads the
    // whole body under the type the name gives.
    void aMediaTypeWithALineBreakIsNotInjected() {
        const QString path = tree->write(QStringLiteral("a.jpg"), 300'000);
        auto url = outcome(client->getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("ev"),
                                                std::nullopt, QStringLiteral("a.jpg"), 1));
        QUrl target = url.value().uploadUrl;
        // Decoded, the value is image/jpeg, a line break, and a second header that claims a length
        // of 5.
        target.setQuery(QStringLiteral("Content-Type=image/jpeg%0D%0AContent-Length:%205"));
        QVERIFY(outcome(client->uploadFileToPresignedUrl(path, target)));
        const auto puts = service->requestsTo("/upload/");
        QCOMPARE(puts.size(), 1u);
        QCOMPARE(puts[0].header("content-type"), std::string("image/jpeg"));
        // Had the extra header got through, the server could have taken 5 bytes as the whole body.
        // The full 300,000 and the matching hash show that it did not.
        QCOMPARE(puts[0].bodyLength, 300'000u);
        QCOMPARE(QString::fromStdString(puts[0].sha256), sha256Of(path));
    }

    // Any header value with CR, LF or NUL (here the key) fails as an unfit request, and nothing is sent.
    void aHeaderWithALineBreakIsNeverSent_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("CR LF") << QStringLiteral("demo-key\r\nX-Injected: 1");
        QTest::newRow("LF") << QStringLiteral("demo-key\nX-Injected: 1");
        QTest::newRow("NUL") << QString(QStringLiteral("demo-key") + QChar(0) + QStringLiteral("x"));
    }
    void aHeaderWithALineBreakIsNeverSent() {
        QFETCH(QString, key);
        const auto error = fetchFails(key);
        QVERIFY(error);
        QCOMPARE(error->kind, FailureKind::UploadFailed);
        QVERIFY2(error->detail.contains(QStringLiteral("not sent")), qPrintable(error->detail));
        // Zero requests also shows that the fallback with the other key header is not tried after
        // this failure; it would put the same value into another header.
        QCOMPARE(service->requests().size(), 0u);
    }

    // An address with a user name or password is refused before anything is sent, for the upload URL
    // (which would go out with an Authorization header) and for the service's own address alike.
    void addressesWithCredentialsAreRefused_data() {
        // The user-only row shows that a name without a password is enough for a refusal.
        QTest::addColumn<QString>("which");
        QTest::newRow("upload URL") << "upload";
        QTest::newRow("upload URL, user only") << "user";
        QTest::newRow("service address") << "service";
    }
    void addressesWithCredentialsAreRefused() {
        QFETCH(QString, which);
        const QString path = tree->write(QStringLiteral("a.jpg"), 2000);
        Result<void> result;
        if (which == QLatin1StringView("service")) {
            QUrl withCredentials = base();
            withCredentials.setUserInfo(QStringLiteral("user:secretpw"));
            QuillmoraApiClient other(withCredentials);
            result = outcome(other.uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("ev"),
                                                   std::nullopt, path, 1));
        } else {
            // The upload URL is fetched in the ordinary way first and the user info added
            // afterwards, so only the PUT's address is at fault.
            auto url = outcome(client->getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("ev"),
                                                    std::nullopt, QStringLiteral("a.jpg"), 1));
            QUrl target = url.value().uploadUrl;
            target.setUserInfo(which == QLatin1StringView("user") ? QStringLiteral("user")
                                                                  : QStringLiteral("user:secretpw"));
            result = outcome(client->uploadFileToPresignedUrl(path, target));
        }
        QVERIFY(!result);
        QCOMPARE(result.failure().kind, FailureKind::RedirectRefused);
        // The whole text is compared, so the refused address cannot be quoted in it, neither in
        // full nor in part.
        QCOMPARE(
            result.failure().detail,
            QStringLiteral("ServiceRequestError [unknown]: Refused an address with a user name or password"));
        QVERIFY(!result.failure().detail.contains(QStringLiteral("secretpw")));
        // In the upload rows the server has already seen the request for the upload URL, so only
        // PUTs are counted there. For the service address nothing at all may have arrived, which
        // the next check adds.
        QCOMPARE(service->requestsTo("/upload/").size(), 0u);
        if (which == QLatin1StringView("service")) {
            QCOMPARE(service->requests().size(), 0u);
        }
    }

    // The order in time is what counts: the file exists when the upload is called, is removed
    // after 100 ms, and the upload URL arrives only after 300 ms. The file is thus missing by the
    // time its bytes are needed.
    void fileDeletedBeforeThePutFailsWithoutAPut() {
        const QString path = tree->write(QStringLiteral("gone.jpg"), 2000);
        StandInRule slow;  // delete the file while the URL is being fetched
        slow.pathPrefix = "/getuploadurl";
        slow.stallBeforeMs = 300;
        service->addRule(slow);
        // The timer belongs to this thread and fires only while outcome runs the event loop. It
        // has to be started before the call that waits.
        QTimer::singleShot(100, [&] { QFile::remove(path); });
        auto result = outcome(
            client->uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("ev"), std::nullopt, path, 1));
        QVERIFY(!result);
        QCOMPARE(result.failure().kind, FailureKind::FileUnreadable);
        QVERIFY2(result.failure().detail.startsWith(QStringLiteral("PathNotFoundException")), why(result));
        // One URL request proves that the upload got past its first step, so the failure comes
        // from reading the file for the PUT and not from a check at the very start.
        QCOMPARE(service->requestsTo("/getuploadurl").size(), 1u);
        QCOMPARE(service->requestsTo("/upload/").size(), 0u);
    }

    // Two addresses that cannot be used: one with another scheme, one with no scheme or host. The
    // relative one is not resolved against the service's address.
    void presignedUrlMustBeHttp() {
        const QString path = tree->write(QStringLiteral("a.jpg"), 2000);
        auto result =
            outcome(client->uploadFileToPresignedUrl(path, QUrl(QStringLiteral("ftp://127.0.0.1/x"))));
        QVERIFY(!result && names(result.failure(), ServiceErrorKind::Other));
        auto relative =
            outcome(client->uploadFileToPresignedUrl(path, QUrl(QStringLiteral("/upload/1/a.jpg"))));
        QVERIFY(!relative && names(relative.failure(), ServiceErrorKind::Other));
    }

    // Mend: credentials stay with their origin. Before, a redirect carried X-API-Key to any host.
    void credentialsNeverFollowARedirectToAnotherOrigin() {
        StandInServer other(StandInServer::Options{});
        QVERIFY(other.start() > 0);
        // The rules are used up in the order they were added. The bearer request gets the 401, so
        // the request that meets the redirect is the retry, the one with x-api-key.
        StandInRule unauthorized;
        unauthorized.pathPrefix = "/geteventsandalbums";
        unauthorized.status = 401;
        service->addRule(unauthorized);
        StandInRule away;
        away.pathPrefix = "/geteventsandalbums";
        away.status = 302;
        away.location = other.baseUrl() + "/geteventsandalbums";
        service->addRule(away);
        const auto error = fetchFails();
        QVERIFY(error);  // the other origin refuses a request without a key
        const auto seen = other.requests();
        QCOMPARE(seen.size(), 1u);
        QVERIFY(!seen[0].hasHeader("authorization"));
        QVERIFY(!seen[0].hasHeader("x-api-key"));
    }

    // Every request kind against every redirect: a credential never reaches another server, in a
    // header or in the body; an address with user:password@ is refused outright.
    void redirectsOfEveryRequestKind_data() {
        QTest::addColumn<QString>("kind");  // events, url, put
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target");  // same, other, userinfo
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("otherRequests");
        for (const char* kind : {"events", "url", "put"}) {
            for (const int status : {301, 302, 303, 307, 308}) {
                const QString k = QString::fromLatin1(kind);
                const bool get = k == QLatin1StringView("events");
                const bool post = k == QLatin1StringView("url");
                // Which redirects a kind follows at all: GET all; POST 303/307/308; PUT 307/308.
                const bool follows = get || (post ? status >= 303 : status >= 307);
                // A 303 turns a POST into a bodiless GET, which the upload-URL endpoint does not serve.
                const bool sameOk = follows && !(post && status == 303);
                // With the same origin the redirect leads back to the service, so the other server
                // must see nothing.
                QTest::addRow("%s %d same origin", kind, status) << k << status << "same" << sameOk << 0;
                // Other origin: GET goes without its key (the other server refuses it, and the one
                // retry with the service's own header goes to the service again); the upload-URL POST
                // carries the key in its body and is refused; the PUT carries no credential and may
                // go to other storage.
                const bool otherFollowed = follows && !post;
                // The last column counts requests at the other server. For events it is 1 although
                // the row succeeds: the keyless request is refused there, and the retry at the
                // service brings the answer.
                QTest::addRow("%s %d other origin", kind, status)
                    << k << status << "other" << (get || (k == QLatin1StringView("put") && follows))
                    << (otherFollowed ? 1 : 0);
            }
            QTest::addRow("%s 307 user:password@", kind)
                << QString::fromLatin1(kind) << 307 << "userinfo" << false << 0;
        }
    }
    // One body for the whole table: it works out the redirect's target, adds the rule, makes the
    // one call that belongs to the kind, and compares the outcome and the other server's record
    // with the row.
    void redirectsOfEveryRequestKind() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, target);
        QFETCH(bool, succeeds);
        QFETCH(int, otherRequests);
        StandInServer::Options otherOptions;
        otherOptions.discard = true;
        StandInServer other(otherOptions);
        QVERIFY(other.start() > 0);
        const QString path = tree->write(QStringLiteral("r.jpg"), 3000);
        std::optional<UploadUrlResponse> url;
        // The PUT needs a real upload URL, and it is fetched before the redirect rule exists. The
        // optional stays empty for the other kinds, and the code below uses that to tell a PUT
        // from the rest.
        if (kind == QLatin1StringView("put")) {
            auto asked =
                outcome(client->getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("summer-gala-2026"),
                                             std::nullopt, QStringLiteral("r.jpg"), 1));
            QVERIFY2(asked, why(asked));
            url = asked.value();
        }
        const std::string prefix = kind == QLatin1StringView("events") ? "/geteventsandalbums"
                                   : kind == QLatin1StringView("url")  ? "/getuploadurl"
                                                                       : "/upload/";
        std::string location;
        if (target == QLatin1StringView("other")) {
            // The other server answers the upload URL's path too: its stand-in knows no such upload, so
            // a PUT there is refused unless it asks for one first.
            location = other.baseUrl() + prefix;
            if (url) {
                auto asked =
                    outcome(QuillmoraApiClient(QUrl(QString::fromStdString(other.baseUrl())))
                                .getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("summer-gala-2026"),
                                              std::nullopt, QStringLiteral("r.jpg"), 1));
                QVERIFY2(asked, why(asked));
                location = asked.value().uploadUrl.toString().toStdString();
                // The request for the URL just made was sent there by the test itself, with a key
                // in it. Left in the record, it would spoil the count and the credential checks
                // below.
                other.clearRequests();
            }
        } else if (target == QLatin1StringView("userinfo")) {
            // substr(7) cuts off the seven characters of the scheme and its slashes, so the user
            // info can be put in front of the host.
            location = "http://user:secret@" + service->baseUrl().substr(7) + prefix;
        } else {
            // Points back to the address that was asked. The rule answers once, so the second
            // request finds the server's ordinary handler and there is no loop.
            location = url ? url->uploadUrl.toString().toStdString() : service->baseUrl() + prefix;
        }
        StandInRule redirect;
        redirect.pathPrefix = prefix;
        redirect.status = status;
        redirect.location = location;
        service->addRule(redirect);
        bool ok = false;
        if (kind == QLatin1StringView("events")) {
            ok = bool(outcome(client->fetchEventsAndAlbums(QStringLiteral("demo-key"))));
        } else if (kind == QLatin1StringView("url")) {
            ok = bool(
                outcome(client->getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("summer-gala-2026"),
                                             std::nullopt, QStringLiteral("r.jpg"), 1)));
        } else {
            // The optional holds a value here: the put kind filled it above, and a failed request
            // for it would have ended the test.
            ok = bool(outcome(client->uploadFileToPresignedUrl(path, url->uploadUrl)));
        }
        QCOMPARE(ok, succeeds);
        const auto seen = other.requests();
        QCOMPARE(int(seen.size()), otherRequests);
        for (const RecordedRequest& request : seen) {
            QVERIFY(!request.hasHeader("authorization"));
            QVERIFY(!request.hasHeader("x-api-key"));
            // Matters above all for the upload-URL POST, which has the key in its body, where
            // dropping headers on a redirect would not help.
            QVERIFY(request.body.find("demo-key") == std::string::npos);
        }
    }

    // A server that answers 200 and then one byte every half second: each exchange ends at its
    // deadline (events and upload URL: the whole exchange; PUT: the answer after the body), not when
    // the trickle stops. The low-speed limit is set out of the way to test the deadlines themselves.
    void tricklingAnswersEndAtTheirDeadline_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("events") << "events";
        QTest::newRow("upload URL") << "url";
        QTest::newRow("PUT answer") << "put";
    }
    // With a 60 s low-speed limit, only the 2 s deadlines can end an exchange within the time
    // checked below.
    void tricklingAnswersEndAtTheirDeadline() {
        QFETCH(QString, kind);
        HttpClientOptions http;
        http.lowSpeedTime = 60s;
        http.exchangeDeadline = 2s;
        http.answerDeadline = 2s;
        QuillmoraApiClient patient(base(), http);
        const QString path = tree->write(QStringLiteral("t.jpg"), 3000);
        std::optional<UploadUrlResponse> url;
        if (kind == QLatin1StringView("put")) {
            // Asked for before the trickle rule is added, so this exchange runs at normal speed
            // and only the PUT's answer is slow.
            auto asked =
                outcome(patient.getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("summer-gala-2026"),
                                             std::nullopt, QStringLiteral("t.jpg"), 1));
            QVERIFY2(asked, why(asked));
            url = asked.value();
        }
        StandInRule trickle;
        trickle.pathPrefix = kind == QLatin1StringView("events") ? "/geteventsandalbums"
                             : kind == QLatin1StringView("url")  ? "/getuploadurl"
                                                                 : "/upload/";
        trickle.status = 200;
        trickle.trickleMs = 500;
        service->addRule(trickle);
        QElapsedTimer elapsed;
        elapsed.start();
        bool ok = true;
        // The three calls return different result types, so each branch reduces its own to a flag
        // and a text that can be checked together.
        std::string text;
        if (kind == QLatin1StringView("events")) {
            auto result = outcome(patient.fetchEventsAndAlbums(QStringLiteral("demo-key")));
            ok = bool(result);
            text = why(result).toStdString();
        } else if (kind == QLatin1StringView("url")) {
            auto result =
                outcome(patient.getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("summer-gala-2026"),
                                             std::nullopt, QStringLiteral("t.jpg"), 1));
            ok = bool(result);
            text = why(result).toStdString();
        } else {
            auto result = outcome(patient.uploadFileToPresignedUrl(path, url->uploadUrl));
            ok = bool(result);
            text = why(result).toStdString();
        }
        QVERIFY(!ok);
        // Two seconds of deadline plus slack for a busy machine, and still far below the 60 s
        // after which the low-speed limit could act.
        QVERIFY2(elapsed.elapsed() < 6000, qPrintable(QString::number(elapsed.elapsed())));
        // The text names the configured deadline, which tells this failure from the one for a
        // server that has stopped responding.
        QVERIFY2(QString::fromStdString(text).contains(QStringLiteral("within 2 s")), text.c_str());
    }

    // Plain http after an https service is refused unless the host is the local machine. The
    // look-alike row begins with the loopback address but is a different host, so comparing only
    // the start of the name would let it through. An http service has nothing to downgrade from.
    void uploadUrlMayNotDowngradeTheScheme_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<bool>("refused");
        QTest::newRow("https to https") << "https://api.example"
                                        << "https://store.example/u" << false;
        QTest::newRow("https to http") << "https://api.example"
                                       << "http://store.example/u" << true;
        QTest::newRow("https to http, upper case") << "https://api.example"
                                                   << "HTTP://store.example/u" << true;
        QTest::newRow("https to http loopback") << "https://api.example"
                                                << "http://127.0.0.1:9/u" << false;
        QTest::newRow("https to http localhost") << "https://api.example"
                                                 << "http://localhost/u" << false;
        QTest::newRow("https to http ::1") << "https://api.example"
                                           << "http://[::1]:9/u" << false;
        QTest::newRow("https to a look-alike") << "https://api.example"
                                               << "http://127.0.0.1.evil/u" << true;
        QTest::newRow("http service") << "http://127.0.0.1:8765"
                                      << "http://127.0.0.1:8765/u" << false;
    }
    void uploadUrlMayNotDowngradeTheScheme() {
        QFETCH(QString, origin);
        QFETCH(QString, upload);
        QFETCH(bool, refused);
        // A static function on two addresses: no request is made, so the host names in the rows
        // are never looked up.
        QCOMPARE(QuillmoraApiClient::isDowngrade(QUrl(origin), QUrl(upload)), refused);
    }

    void sameOriginRedirectKeepsTheKey() {
        StandInRule moved;
        moved.pathPrefix = "/old";
        moved.status = 0;
        StandInRule redirect;
        redirect.pathPrefix = "/geteventsandalbums";
        redirect.status = 307;
        redirect.location = service->baseUrl() + "/geteventsandalbums";
        service->addRule(redirect);
        auto result = outcome(client->fetchEventsAndAlbums(QStringLiteral("demo-key")));
        QVERIFY2(result, why(result));
        // Two requests are the redirect and the answer. Had the key been dropped on the way, the
        // second would have got a 401 and the retry would have made it three.
        QCOMPARE(service->requests().size(), 2u);
    }

    void tooManyRedirectsFail() {
        StandInRule loop;
        loop.pathPrefix = "/geteventsandalbums";
        loop.status = 302;
        // -1 keeps the rule in force without limit, so each redirect meets the next one. The
        // location is only a path and has to be resolved against the address just asked.
        loop.times = -1;
        loop.location = "/geteventsandalbums";
        service->addRule(loop);
        const auto error = fetchFails();
        QVERIFY(error && names(*error, ServiceErrorKind::Other));
        QCOMPARE(error->kind, FailureKind::RedirectRefused);
        QCOMPARE(service->requests().size(), 6u);  // the request and five redirects
    }

    // Mend: a redirect that would turn the PUT into a GET is a failure, never a success.
    void methodChangingRedirectOnThePutFails_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("301") << 301;
        QTest::newRow("302") << 302;
        QTest::newRow("303") << 303;
    }
    void methodChangingRedirectOnThePutFails() {
        QFETCH(int, status);
        const QString path = tree->write(QStringLiteral("r.jpg"), 5000);
        StandInRule redirect;
        // Limited to PUT, so the request for the upload URL inside uploadLocalFile is answered
        // normally.
        redirect.method = "PUT";
        redirect.pathPrefix = "/upload/";
        redirect.status = status;
        redirect.location = service->baseUrl() + "/elsewhere";
        service->addRule(redirect);
        auto result = outcome(
            client->uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("ev"), std::nullopt, path, 1));
        QVERIFY(!result && names(result.failure(), ServiceErrorKind::BadStatus));
        // The redirect's own status is reported, since the redirect is taken as the final answer
        // and not followed.
        QCOMPARE(result.failure().httpStatus, status);
        QCOMPARE(service->requestsTo("/elsewhere").size(), 0u);
    }

    void temporaryRedirectResendsThePut() {
        const QString path = tree->write(QStringLiteral("t.jpg"), 70'000, 'z');
        StandInRule redirect;
        redirect.method = "PUT";
        redirect.pathPrefix = "/upload/";
        redirect.status = 307;
        service->addRule(redirect);
        auto url = outcome(client->getUploadUrl(QStringLiteral("demo-key"), QStringLiteral("ev"),
                                                std::nullopt, QStringLiteral("t.jpg"), 1));
        // The redirect's target is known only now that the upload URL has been issued, so the rule
        // is added afresh with its location filled in.
        service->clearRules();
        redirect.location = url.value().uploadUrl.toString().toStdString();
        service->addRule(redirect);
        QVERIFY(outcome(client->uploadFileToPresignedUrl(path, url.value().uploadUrl)));
        const auto puts = service->requestsTo("/upload/");
        // The rule takes the first PUT and the server the second, at the same address. The hash of
        // the second shows that the file was read again from its beginning and not from where the
        // first attempt stopped.
        QCOMPARE(puts.size(), 2u);
        QCOMPARE(QString::fromStdString(puts[1].sha256), sha256Of(path));
    }

    // Mend: a silent server fails the exchange within the low-speed limit instead of holding it for ever.
    // A photo's PUT goes without the Expect round trip; a body past the threshold still asks first.
    void onlyLargeBodiesAskToContinue() {
        HttpClientOptions http;
        // The two files lie on either side of the threshold: 2097151 bytes goes without the header
        // and 2097152 with it, so the limit itself counts as large. They are uploaded one after
        // the other, which makes puts[0] the photo.
        http.expectContinueFromBytes = 2 * 1024 * 1024;
        QuillmoraApiClient client2(base(), http);
        const QString photo = tree->write(QStringLiteral("p.jpg"), 2 * 1024 * 1024 - 1);
        const QString video = tree->write(QStringLiteral("v.mp4"), 2 * 1024 * 1024);
        for (const QString& path : {photo, video}) {
            QVERIFY(outcome(client2.uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("ev"),
                                                    std::nullopt, path, 1)));
        }
        const auto puts = service->requestsTo("/upload/");
        QCOMPARE(puts.size(), 2u);
        QVERIFY(!puts[0].hasHeader("expect"));
        QCOMPARE(QString::fromStdString(puts[1].header("expect")), QStringLiteral("100-continue"));
    }

    void stalledServerFailsWithinTheLimit_data() {
        QTest::addColumn<bool>("duringBody");
        QTest::newRow("before answering") << false;
        QTest::newRow("during the upload body") << true;
    }
    void stalledServerFailsWithinTheLimit() {
        QFETCH(bool, duringBody);
        // Large enough that most of the body is still unsent when the server stops reading after
        // the first MiB, so the stall falls in the middle of sending.
        const QString path = tree->write(QStringLiteral("s.mp4"), 8 * 1024 * 1024);
        StandInRule stall;
        stall.method = duringBody ? "PUT" : "GET";
        stall.pathPrefix = duringBody ? "/upload/" : "/geteventsandalbums";
        if (duringBody) {
            stall.stallAfterBytes = 1024 * 1024;
            // 15 s is longer than both the client's 2 s limit and the 10 s checked below. A test
            // that passes therefore shows the client giving up, not the server going on.
            stall.stallMs = 15000;
        } else {
            stall.stallBeforeMs = 15000;
        }
        service->addRule(stall);
        QElapsedTimer elapsed;
        elapsed.start();
        const std::optional<Failure> failed =
            duringBody ? failureOf(outcome(client->uploadLocalFile(
                             QStringLiteral("demo-key"), QStringLiteral("ev"), std::nullopt, path, 1)))
                       : fetchFails();
        QVERIFY(failed);
        QVERIFY2(names(*failed, ServiceErrorKind::Other), qPrintable(failed->detail));
        QCOMPARE(failed->kind, FailureKind::Stalled);
        QVERIFY2(failed->detail.contains(QStringLiteral("stopped responding")), qPrintable(failed->detail));
        // libcurl averages the speed over a few seconds, so a stall after a burst is seen a little later.
        QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
    }

    // The server closes the connection after 1 of 4 MiB, which must be told apart from a stall and
    // from an answer with a bad status.
    void droppedConnectionMidBodyFails() {
        const QString path = tree->write(QStringLiteral("d.jpg"), 4 * 1024 * 1024);
        StandInRule drop;
        drop.method = "PUT";
        drop.pathPrefix = "/upload/";
        drop.dropAfterBytes = 1024 * 1024;
        service->addRule(drop);
        auto result = outcome(
            client->uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("ev"), std::nullopt, path, 1));
        QVERIFY(!result && names(result.failure(), ServiceErrorKind::Other));
        QCOMPARE(result.failure().kind, FailureKind::ConnectionBroke);
        // libcurl can speak of HTTP/0.9 when what it reads has no valid status line. That wording
        // would mislead here, where the connection simply broke.
        QVERIFY2(!result.failure().detail.contains(QStringLiteral("HTTP/0.9")), why(result));
    }

    // No "Accept: */*" on any request.
    void requestsCarryNoCatchAllAccept() {
        const QString path = tree->write(QStringLiteral("h.jpg"), 3000);
        QVERIFY(outcome(client->uploadLocalFile(QStringLiteral("demo-key"),
                                                QStringLiteral("summer-gala-2026"), std::nullopt, path, 1)));
        QVERIFY(outcome(client->fetchEventsAndAlbums(QStringLiteral("demo-key"))));
        // Three requests: the upload URL, the PUT and the event list. The count makes sure the
        // loop below sees one of each kind. libcurl adds the Accept header by itself unless told
        // not to.
        QCOMPARE(service->requests().size(), 3u);
        for (const RecordedRequest& request : service->requests()) {
            QVERIFY2(!request.hasHeader("accept"), request.path.c_str());
        }
    }

    // Certificates are verified: a self-signed one (made here with openssl) fails the exchange with a
    // clear text, and the request never reaches the server's handler.
    void selfSignedCertificateIsRefused() {
        const QString key = tree->filePath(QStringLiteral("key.pem"));
        const QString cert = tree->filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        // The certificate names the very address that is asked, so a mismatch of names cannot be
        // the reason for the refusal; what remains is that nobody trusted has signed it. The test
        // needs the openssl program on the path.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                       QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        httplib::SSLServer server(cert.toUtf8().constData(), key.toUtf8().constData());
        QVERIFY(server.is_valid());
        // Atomic because the handler counts on a server thread while the test reads here.
        std::atomic<int> served{0};
        server.Get("/geteventsandalbums", [&](const httplib::Request&, httplib::Response& response) {
            ++served;
            response.set_content(R"({"events":[]})", "application/json");
        });
        // The port is bound before the thread starts, so the number is known when the client's
        // address is built.
        const int port = server.bind_to_any_port("127.0.0.1");
        std::thread thread([&] { server.listen_after_bind(); });
        QuillmoraApiClient secure(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port)));
        auto result = outcome(secure.fetchEventsAndAlbums(QStringLiteral("demo-key")));
        // Stop and join come before the checks. A failing check returns from the function at once,
        // and destroying a thread that has not been joined ends the whole program.
        server.stop();
        thread.join();
        QVERIFY(!result);
        QVERIFY2(result.failure().detail.contains(QStringLiteral("certificate could not be verified")),
                 why(result));
        // The handshake fails before any request is sent, so the key in its header has not left
        // the client either.
        QCOMPARE(served.load(), 0);
    }

    void theKeyAppearsInNoErrorText() {
        const QString key = QStringLiteral("sk_live_very_secret");
        StandInRule echo;
        echo.pathPrefix = "/geteventsandalbums";
        echo.status = 500;
        // The service's own error text repeats the key, and error bodies are read by the client,
        // so the key could come back that way even though the client never writes it into a
        // message.
        echo.body = R"({"error":"bad key sk_live_very_secret"})";
        service->addRule(echo);
        const auto error = fetchFails(key);
        QVERIFY(error);
        QVERIFY(!error->detail.contains(key));
        // The second route to a failure: no answer at all, and a call that takes the key as an
        // argument next to the event and the path.
        QuillmoraApiClient nowhere(QUrl(QStringLiteral("http://127.0.0.1:1")));
        auto refused = outcome(
            nowhere.uploadLocalFile(key, QStringLiteral("ev"), std::nullopt, QStringLiteral("/x"), 1));
        QVERIFY(!refused && !refused.failure().detail.contains(key));
    }

    // The 2 GiB case runs in bench_upload (a release build); here a smaller file under the sanitizers.
    void largeSparseFileStreamsWithFlatMemory() {
        StandInServer::Options discard;
        discard.discard = true;
        // Replaces the server from init with one that does not keep uploads. It still records
        // length and hash, which the checks at the end rely on.
        startService(discard);
        const QString path = tree->filePath(QStringLiteral("huge.mov"));
        {
            // The inner scope closes the file, which writes out the buffered marker before the
            // upload reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Resizing leaves a hole, so 256 MiB cost hardly any disk space or time. The marker
            // breaks up the zeros, so the hash would notice content that arrived shifted.
            QVERIFY(file.resize(256LL * 1024 * 1024));
            file.seek(1234567);
            file.write("marker");
        }
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        auto result = outcome(
            client->uploadLocalFile(QStringLiteral("demo-key"), QStringLiteral("ev"), std::nullopt, path, 1));
        QVERIFY2(result, why(result));
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is the peak of the whole process, in KiB on Linux, and it never falls. The
        // difference is therefore only what the upload added above the highest use so far.
        const long grownKiB = after.ru_maxrss - before.ru_maxrss;
        qInfo("peak memory grew by %ld KiB during the 256 MiB upload", grownKiB);
        // 32 MiB is an eighth of the file. Holding the whole body in memory would add about 262144
        // KiB, far beyond the 32768 allowed here.
        QVERIFY(grownKiB <= 32 * 1024);
        const auto puts = service->requestsTo("/upload/");
        QCOMPARE(puts.size(), 1u);
        QCOMPARE(puts[0].bodyLength, 256ULL * 1024 * 1024);
        // The file is hashed only after the second memory reading, so the cost of hashing it does
        // not count against the upload.
        QCOMPARE(QString::fromStdString(puts[0].sha256), sha256Of(path));
    }
};

// Runs the tests with a QCoreApplication, which gives the event loop that timers and waiting need
// without a display. The moc include after it is required because the Q_OBJECT class is defined in
// a source file and not in a header.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
