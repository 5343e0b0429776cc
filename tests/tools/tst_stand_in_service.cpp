#include <httplib.h>

#include <QRegularExpression>
#include <QtTest>
#include <set>

#include "StandInServer.h"

using namespace quillmora::standin;

namespace {

const char* const kAsk = R"({"apiKey":"demo-key","linkId":"ev","fileName":"a.jpg","takenAt":1})";

}  // namespace

// The stand-in is what every loopback test and benchmark measures the app against: it must not let
// one local user write another's upload, nor let one request take its memory.
class TestStandInService : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInServer> service;
    std::unique_ptr<httplib::Client> client;

    // The path of a fresh upload URL.
    std::string askForUpload() {
        const httplib::Result answer =
            client->Post("/getuploadurl", {{"Authorization", "Bearer demo-key"}}, kAsk, "application/json");
        if (!answer || answer->status != 200) {
            return {};
        }
        const QString url = QString::fromStdString(answer->body).section(QLatin1Char('"'), 3, 3);
        return QUrl(url).path(QUrl::FullyEncoded).toStdString();
    }

private Q_SLOTS:
    void init() {
        service = std::make_unique<StandInServer>(StandInServer::Options{});
        QVERIFY(service->start() > 0);
        client = std::make_unique<httplib::Client>(service->baseUrl());
    }
    void cleanup() {
        client.reset();
        service.reset();
    }

    // Tokens are 128 random bits: none follows from another, and a made-up one stores nothing. The
    // URL a token names takes a repeated PUT (a lost answer sent again) as the same one object.
    void uploadTokensCannotBeGuessed() {
        std::set<std::string> tokens;
        static const QRegularExpression form(QStringLiteral("^/upload/([0-9a-f]{32})/a\\.jpg$"));
        for (int i = 0; i < 20; ++i) {
            const std::string path = askForUpload();
            const QRegularExpressionMatch match = form.match(QString::fromStdString(path));
            QVERIFY2(match.hasMatch(), path.c_str());
            tokens.insert(match.captured(1).toStdString());
        }
        QCOMPARE(tokens.size(), 20u);
        for (const std::string& guess : {std::string("/upload/1/a.jpg"), std::string("/upload/2/a.jpg"),
                                         "/upload/" + std::string(32, '0') + "/a.jpg"}) {
            const httplib::Result put = client->Put(guess.c_str(), "x", "image/jpeg");
            QVERIFY(put);
            QCOMPARE(put->status, 403);
        }
        QCOMPARE(service->objectCount("ev"), 0);
        const std::string path = askForUpload();
        QCOMPARE(client->Put(path.c_str(), "one", "image/jpeg")->status, 200);
        QCOMPARE(client->Put(path.c_str(), "one again", "image/jpeg")->status, 200);
        QCOMPARE(service->objectCount("ev"), 1);
    }

    // A body past its bound is refused before it is read: 1 MiB for anything but a PUT, whose bound is
    // the length it announces (without one it is refused).
    void requestBodiesAreBounded() {
        const std::string large(StandInServer::kMaxRequestBody + 1, ' ');
        const httplib::Result post = client->Post("/getuploadurl", large, "application/json");
        // Refused unread: the answer, or (when the client is still sending as the server closes) a reset.
        QVERIFY(!post || post->status == 413);
        QTRY_COMPARE(service->requestsTo("/getuploadurl").size(), 1u);
        QCOMPARE(service->requestsTo("/getuploadurl").at(0).bodyLength, 0u);
        const std::string path = askForUpload();  // a new connection: the refusal closed the last one
        QVERIFY(!path.empty());
        const httplib::Result chunked = client->Put(
            path.c_str(),
            [](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write("xxxxxxxxxxxxxxxx", 16);
                } else {
                    sink.done();
                }
                return true;
            },
            "image/jpeg");
        QVERIFY(chunked);
        QCOMPARE(chunked->status, 411);
        QCOMPARE(service->objectCount("ev"), 0);
        // Within the bound, as before.
        QCOMPARE(client->Put(path.c_str(), std::string(300'000, 'p'), "image/jpeg")->status, 200);
        QCOMPARE(service->objectCount("ev"), 1);
    }

    // Answers go as they are: no compression of a few dozen bytes of JSON.
    void smallAnswersAreNotCompressed() {
        const httplib::Result answer = client->Post(
            "/getuploadurl", {{"Authorization", "Bearer demo-key"}, {"Accept-Encoding", "br, gzip, deflate"}},
            kAsk, "application/json");
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QVERIFY(!answer->has_header("Content-Encoding"));
    }
};

QTEST_GUILESS_MAIN(TestStandInService)
#include "tst_stand_in_service.moc"
