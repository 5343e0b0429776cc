/*
 * Qt tests that check how the uploader turns service answers into events and upload addresses,
 * decodes raw bodies, words its errors, chooses content types and joins service URLs. Most checks
 * are pairs: a slot ending in _data fills a table, and the slot with the same name minus that
 * suffix runs once per row, fetching columns by their declared names. Event and upload answers are
 * written as JSON text and pass through parse, and event lists are flattened by summary, so a row
 * can be a pair of strings. The slots share no state, so their order does not matter.
 */
#include <QJsonDocument>
#include <QtTest>

#include "uploader/JsonText.h"
#include "uploader/QuillmoraApiClient.h"
#include "uploader/QuillmoraEvent.h"
#include "uploader/ResponseBody.h"
#include "uploader/ServiceRequestError.h"
#include "uploader/UploadUrlResponse.h"

using namespace quillmora;

namespace {

// Events as "linkId=title[albumId=albumTitle,...]" lines, for compact expectations.
QString summary(const QList<QuillmoraEvent>& events) {
    // Input order is kept and nothing is escaped. An event without albums still shows its
    // brackets, as in "e=T[]", while an empty event list gives an empty string.
    QStringList lines;
    for (const QuillmoraEvent& event : events) {
        QStringList albums;
        for (const QuillmoraAlbum& album : event.albums) {
            albums << album.id + QLatin1Char('=') + album.title;
        }
        lines << event.linkId + QLatin1Char('=') + event.title + QLatin1Char('[') +
                     albums.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return lines.join(QLatin1Char('\n'));
}

// A null string stands for an answer without a body and becomes nullopt; an empty but non-null
// string does not. Malformed text, or JSON whose top level is not an object, yields an empty
// object here, so a typo in a row would look like an answer without members.
std::optional<QJsonObject> parse(const QString& json) {
    if (json.isNull()) {
        return std::nullopt;
    }
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

}  // namespace

// Qt Test finds the cases through the meta-object, so a new test needs no registration beyond
// being declared as a private slot.
class TestServiceRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mapEvents_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // QString() has to stay null here: parse tells it apart from "" to produce the missing
        // body. That counts as success with no events.
        QTest::newRow("no body") << QString() << "";
        QTest::newRow("no events member") << R"({"other":1})"
                                          << "";
        QTest::newRow("events null") << R"({"events":null})"
                                     << "";
        // The 1 and the "x" are passed over without failing the answer. The remaining event has no
        // title, so its link id serves as one.
        QTest::newRow("non-objects skipped, title falls back") << R"({"events":[1,"x",{"linkId":"ev1"}]})"
                                                               << "ev1=ev1[]";
        QTest::newRow("integer link id") << R"({"events":[{"linkId":12345,"title":"T"}]})"
                                         << "12345=T[]";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through floating
        // point would end in 992. The album has no title either, so its id appears on both sides
        // of the equals sign.
        QTest::newRow("64-bit link id kept exactly")
            << R"({"events":[{"linkId":9007199254740993,"title":"T","albums":[{"id":-9223372036854775807}]}]})"
            << "9007199254740993=T[-9223372036854775807=-9223372036854775807]";
        // The id is trimmed first and the blank title then falls back to the trimmed form, giving
        // "ev" twice.
        QTest::newRow("blank title") << R"({"events":[{"linkId":" ev ","title":"   "}]})"
                                     << "ev=ev[]";
        // Presence decides which list is read, not content: an empty albums array is still chosen,
        // so album "a" never appears. A null, as in the next row, counts as absent.
        QTest::newRow("empty albums wins over subAlbums")
            << R"({"events":[{"linkId":"e","albums":[],"subAlbums":[{"id":"a"}]}]})"
            << "e=e[]";
        QTest::newRow("albums null: subAlbums")
            << R"({"events":[{"linkId":"e","albums":null,"subAlbums":[{"id":"a","title":"A"}]}]})"
            << "e=e[a=A]";
        QTest::newRow("subalbums lower case") << R"({"events":[{"linkId":"e","subalbums":[{"_id":"x"}]}]})"
                                              << "e=e[x=x]";
        // An empty id lets albumId step in, but an id of blanks, as in the next row, is already
        // chosen before trimming empties it, and the album is dropped.
        QTest::newRow("empty id, albumId used")
            << R"({"events":[{"linkId":"e","albums":[{"id":"","albumId":"b2","name":"B"}]}]})"
            << "e=e[b2=B]";
        QTest::newRow("blank id wins and is dropped")
            << R"({"events":[{"linkId":"e","albums":[{"id":"  ","albumId":"b2"}]}]})"
            << "e=e[]";
        QTest::newRow("title from name, then id")
            << R"({"events":[{"linkId":"e","albums":[{"id":"a","title":"","name":"N"},{"id":"b"}]}]})"
            << "e=e[a=N,b=b]";
        // An event without a usable link id takes its albums with it, and reading goes on with the
        // next event.
        QTest::newRow("blank link id dropped with its albums")
            << R"({"events":[{"linkId":"  ","albums":[{"id":"a"}]},{"linkId":"k"}]})"
            << "k=k[]";
        QTest::newRow("duplicates kept") << R"({"events":[{"linkId":"d"},{"linkId":"d"}]})"
                                         << "d=d[]\nd=d[]";
        // Unlike albums, events do not accept "name" as a source for the title.
        QTest::newRow("title not read from other names") << R"({"events":[{"linkId":"e","name":"Name"}]})"
                                                         << "e=e[]";
        QTest::newRow("bidi overrides and controls left out, separators as blanks")
            << R"({"events":[{"linkId":"e","title":"\u202egpj.exe\u2066x\u2069\u0007\u009b\u2028two\nlines"}]})"
            << "e=gpj.exex two lines[]";
        // Titles are cut to 255 characters plus an ellipsis, 256 in total, whether the source is
        // "title" or "name". An id is not shortened, since a cut id would name something else: the
        // 257-character one removes both its album and the second event.
        QTest::newRow("a huge title is cut, an id too long to send is left out")
            << QStringLiteral(
                   R"({"events":[{"linkId":"e","title":"%1","albums":[{"id":"%2"},{"id":"a","name":"%3"}]},)"
                   R"({"linkId":"%2"}]})")
                   .arg(QString(300, QLatin1Char('t')), QString(257, QLatin1Char('i')),
                        QString(100'000, QLatin1Char('n')))
            << QStringLiteral("e=%1\u2026[a=%2\u2026]")
                   .arg(QString(255, QLatin1Char('t')), QString(255, QLatin1Char('n')));
        QTest::newRow("boolean and fraction as text") << R"({"events":[{"linkId":true,"title":1.5}]})"
                                                      << "true=1.5[]";
    }
    void mapEvents() {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        const Result<QList<QuillmoraEvent>> events = QuillmoraEvent::mapEvents(parse(answer));
        // QVERIFY leaves the slot on failure, so value() is not reached for a failed result.
        QVERIFY(events);
        QCOMPARE(summary(events.value()), expected);
    }

    // A wrong type where a list belongs fails the whole answer, in contrast to wrong items inside
    // a list, which are skipped.
    void readingFailures_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("events not a list") << R"({"events":{"linkId":"e"}})";
        QTest::newRow("albums not a list") << R"({"events":[{"linkId":"e","albums":"a"}]})";
        // The 7 under albums is present and therefore chosen, so the valid subAlbums list does not
        // rescue the answer.
        QTest::newRow("first present album list not a list")
            << R"({"events":[{"linkId":"e","albums":7,"subAlbums":[]}]})";
    }
    void readingFailures() {
        QFETCH(QString, answer);
        const Result<QList<QuillmoraEvent>> events = QuillmoraEvent::mapEvents(parse(answer));
        QVERIFY(!events);
        QCOMPARE(events.failure().kind, FailureKind::Other);
        QVERIFY(events.failure().detail.contains(QStringLiteral("is not a list")));
    }

    void uploadUrl_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("url");  // null: fails
        QTest::newRow("string") << R"({"uploadUrl":"https://s3.example/b/k?X-Sig=1","extra":1})"
                                << "https://s3.example/b/k?X-Sig=1";
        // The expected value must be a null QString; "" would mean that reading should succeed.
        QTest::newRow("number") << R"({"uploadUrl":5})" << QString();
        QTest::newRow("missing") << R"({})" << QString();
        QTest::newRow("null") << R"({"uploadUrl":null})" << QString();
        QTest::newRow("not a URI") << R"({"uploadUrl":"http://exa mple.com/%zz"})" << QString();
    }
    void uploadUrl() {
        QFETCH(QString, answer);
        QFETCH(QString, url);
        // Dereferencing is valid because every row supplies a non-null answer; a row with
        // QString() would break this line.
        const QJsonObject object = *parse(answer);
        const Result<UploadUrlResponse> read = UploadUrlResponse::fromJson(object);
        QCOMPARE(bool(read), !url.isNull());
        if (read) {
            QCOMPARE(read.value().uploadUrl.toString(), url);
        }
    }

    void decodingBodies_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");  // "json:<compact>", "text:<text>", "absent", "fails"
        QTest::newRow("json object") << QByteArray("application/json; charset=utf-8")
                                     << QByteArray(R"({"a":1})") << R"(json:{"a":1})";
        // The "+json" suffix is enough to have the body parsed as JSON.
        QTest::newRow("problem+json")
            << QByteArray("application/problem+json") << QByteArray("[1]") << "json:[1]";
        QTest::newRow("text/json scalar") << QByteArray("text/json") << QByteArray("42") << "json:42";
        // With a JSON type, an empty body means no body rather than a parse error.
        QTest::newRow("empty json") << QByteArray("application/json") << QByteArray() << "absent";
        QTest::newRow("malformed json") << QByteArray("application/json") << QByteArray("{nope") << "fails";
        // The whole body has to be one JSON value; a valid start followed by more text fails.
        QTest::newRow("two values") << QByteArray("application/json") << QByteArray("1,2") << "fails";
        QTest::newRow("bad utf-8 in json")
            << QByteArray("application/json") << QByteArray("\"\xff\"") << "fails";
        QTest::newRow("html") << QByteArray("text/html") << QByteArray("<html>hi</html>")
                              << "text:<html>hi</html>";
        // Without a slash the type is not recognised, so the body stays text although it would
        // parse as JSON.
        QTest::newRow("unparsable type") << QByteArray("json") << QByteArray("{}") << "text:{}";
        // The byte 0xFF never occurs in UTF-8. It fails a JSON body above, but in text it is
        // replaced by U+FFFD.
        QTest::newRow("bad utf-8 in text")
            << QByteArray("text/plain") << QByteArray("a\xff") << "text:a\uFFFD";
    }
    void decodingBodies() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QString actual;
        const Result<std::optional<ResponseBody>> read = ResponseBody::decode(contentType, body);
        // Two layers are unpacked here: a null pointer means decoding failed, an empty optional
        // means there was no body. The pointer refers into read, and the branches below must test
        // it before the optional, and the optional before its contents.
        const std::optional<ResponseBody>* decoded = read ? &read.value() : nullptr;
        if (!decoded) {
            actual = QStringLiteral("fails");
        } else if (!*decoded) {
            actual = QStringLiteral("absent");
        } else if ((*decoded)->isJson) {
            actual = QStringLiteral("json:") + JsonText::of((*decoded)->json);
        } else {
            actual = QStringLiteral("text:") + (*decoded)->text;
        }
        QCOMPARE(actual, expected);
    }

    void errorTextForms() {
        const ServiceRequestError plain(ServiceErrorKind::ConnectFailed, std::nullopt, std::nullopt,
                                        QStringLiteral("Connection refused"));
        QCOMPARE(plain.toString(),
                 QStringLiteral("ServiceRequestError [connection error]: Connection refused"));
        // A cause adds a second line starting with "Error: ", and the kind Other is worded as
        // "unknown".
        const ServiceRequestError withCause(ServiceErrorKind::Other, std::nullopt, std::nullopt,
                                            QStringLiteral("m"), QStringLiteral("c"));
        QCOMPARE(withCause.toString(), QStringLiteral("ServiceRequestError [unknown]: m\nError: c"));
        QCOMPARE(label(ServiceErrorKind::ConnectTimedOut), QStringLiteral("connection timeout"));
        QCOMPARE(label(ServiceErrorKind::BadStatus), QStringLiteral("bad response"));
    }

    void contentTypes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper-case JPG") << "/p/IMG_1.JPG"
                                        << "https://s/k"
                                        << "image/jpeg";
        // The value is percent-decoded, %2F becoming a slash, and then beats the .jpg extension.
        QTest::newRow("query parameter wins") << "/p/a.jpg"
                                              << "https://s/k?Content-Type=video%2Fmp4"
                                              << "video/mp4";
        // The later parameter replaces "a". Form decoding turns the plus into a blank, %3D into an
        // equals sign and %22 into a quote, and a blank after the semicolon is accepted.
        QTest::newRow("last of several, form-decoded")
            << "/p/a.jpg"
            << "https://s/k?Content-Type=a&Content-Type=text/plain;+charset%3D%22utf-8%22"
            << "text/plain; charset=\"utf-8\"";
        // The value goes into the PUT's head: anything but a well-formed media type leaves it to the name.
        QTest::newRow("empty parameter: the name decides") << "/p/a.jpg"
                                                           << "https://s/k?Content-Type="
                                                           << "image/jpeg";
        // Decoded, %0D%0A is a CR LF pair, which would end the header line and start a
        // Content-Length of its own.
        QTest::newRow("line break: the name decides")
            << "/p/a.jpg"
            << "https://s/k?Content-Type=image/jpeg%0D%0AContent-Length:%205"
            << "image/jpeg";
        QTest::newRow("NUL: the name decides") << "/p/a.png"
                                               << "https://s/k?Content-Type=image/png%00x"
                                               << "image/png";
        QTest::newRow("no subtype: the name decides") << "/p/a.png"
                                                      << "https://s/k?Content-Type=image"
                                                      << "image/png";
        // The plus decodes to a blank within the subtype, "image/x y", which is not a well-formed
        // type, unlike the blank before a parameter above.
        QTest::newRow("blank inside: the name decides") << "/p/a.png"
                                                        << "https://s/k?Content-Type=image/x+y"
                                                        << "image/png";
        QTest::newRow("not ASCII: the name decides") << "/p/a.png"
                                                     << "https://s/k?Content-Type=image/p%C3%BCng"
                                                     << "image/png";
        QTest::newRow("name is case-sensitive") << "/p/a.png"
                                                << "https://s/k?content-type=x/y"
                                                << "image/png";
        QTest::newRow("mov") << "/p/clip.mov"
                             << "https://s/k"
                             << "video/quicktime";
        QTest::newRow("svg") << "/p/logo.svg"
                             << "https://s/k"
                             << "image/svg+xml";
        QTest::newRow("unknown") << "/p/data.zzqq"
                                 << "https://s/k"
                                 << "application/octet-stream";
        // The extension is taken from the last path segment, so the dot in "p.d" does not count.
        QTest::newRow("dot in folder only") << "/p.d/noext"
                                            << "https://s/k"
                                            << "application/octet-stream";
    }
    void contentTypes() {
        QFETCH(QString, path);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(QuillmoraApiClient::chooseContentType(path, QUrl(url)), expected);
    }

    void contentTypeFromExtension() {
        QCOMPARE(QuillmoraApiClient::contentTypeFromExtension(QStringLiteral("/a/B.JPEG")),
                 QStringLiteral("image/jpeg"));
        // No value comes back for a name that is nothing but a dot and letters, for a dot in a
        // folder, or for an extension without an entry. chooseContentType, by contrast, ends at
        // application/octet-stream.
        QVERIFY(!QuillmoraApiClient::contentTypeFromExtension(QStringLiteral("/a/.jpg")));
        QVERIFY(!QuillmoraApiClient::contentTypeFromExtension(QStringLiteral("/a.jpg/x")));
        QVERIFY(!QuillmoraApiClient::contentTypeFromExtension(QStringLiteral("/a/x.gif")));
    }

    // The slash ending the base and the one starting the path merge into one. In the second case
    // ".." removes "b" and the doubled slash collapses, so "/a/b/.." and "//x" give "/a/x".
    void serviceUrlsAreJoinedAndNormalised() {
        const QuillmoraApiClient client(QUrl(QStringLiteral("https://api.example.com/v1/")));
        QCOMPARE(client.serviceUrl(QStringLiteral("/getuploadurl")).toString(),
                 QStringLiteral("https://api.example.com/v1/getuploadurl"));
        const QuillmoraApiClient dots(QUrl(QStringLiteral("https://api.example.com/a/b/..")));
        QCOMPARE(dots.serviceUrl(QStringLiteral("//x")).toString(),
                 QStringLiteral("https://api.example.com/a/x"));
    }
};

QTEST_GUILESS_MAIN(TestServiceRecords)
#include "tst_service_records.moc"
