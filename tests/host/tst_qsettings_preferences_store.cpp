/*
 * Checks that preferences kept in an INI file survive a reopen, that a failed write is reported
 * and can be retried, and that the API key stays out of the file. One test drives the store
 * directly; the others go through SettingsRepository, with a fake credential store beside it, and
 * then look at the file or the loaded settings. The first three tests share prefs.ini in one
 * temporary folder, the last two use files of their own.
 */
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "host/QSettingsPreferencesStore.h"
#include "settings/SettingsRepository.h"
#include "support/FakeCredentialStore.h"
#include "support/TaskResult.h"

using namespace quillmora;
using namespace quillmora::test;

// Qt Test runs the slots in the order they are declared. roundTripsTextsAndBooleans has to stay
// ahead of the other users of prefs.ini: it expects no watch_folder there yet, and a later save
// leaves one.
class TestQSettingsPreferencesStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("prefs.ini")); }

private Q_SLOTS:
    void roundTripsTextsAndBooleans() {
        {
            QSettingsPreferencesStore store(path());
            QVERIFY(outcome(store.open()));
            QVERIFY(!store.containsKey(QStringLiteral("watch_folder")));
            QVERIFY(outcome(store.writeText(QStringLiteral("watch_folder"), QStringLiteral("/Fotos/Ä b"))));
            QVERIFY(outcome(store.writeText(QStringLiteral("link_id"), QString())));
            QVERIFY(outcome(store.writeBool(QStringLiteral("include_photos"), false)));
            QVERIFY(outcome(store.writeBool(QStringLiteral("include_videos"), true)));
        }
        // The first store is destroyed by now, so the values cannot come from that object's own
        // state.
        QSettingsPreferencesStore reopened(path());
        QVERIFY(outcome(reopened.open()));
        QCOMPARE(reopened.readText(QStringLiteral("watch_folder")), QStringLiteral("/Fotos/Ä b"));
        QCOMPARE(reopened.readText(QStringLiteral("link_id")), QString());
        QVERIFY(reopened.containsKey(QStringLiteral("link_id")));
        // A stored false and a missing key differ: the optional holds false here and is empty for
        // the key "missing" below.
        QCOMPARE(reopened.readBool(QStringLiteral("include_photos")), std::optional<bool>(false));
        QCOMPARE(reopened.readBool(QStringLiteral("include_videos")), std::optional<bool>(true));
        QVERIFY(!reopened.readBool(QStringLiteral("missing")));
        QVERIFY(!reopened.readText(QStringLiteral("missing")));
    }

    void theApiKeyNeverReachesTheFile() {
        auto prefs = std::make_shared<QSettingsPreferencesStore>(path());
        auto creds = std::make_shared<FakeCredentialStore>();
        SettingsRepository repo(prefs, creds);
        AppSettings s;
        s.watchFolder = QStringLiteral("/w");
        s.apiKey = QStringLiteral("sk_live_7f3a9c");
        QVERIFY(outcome(repo.save(s)));
        QFile file(path());
        // Read raw while the store is still alive, so the save must have reached the file already.
        // Finding watch_folder shows there is content to search; without it, the check for the key
        // would also pass on an empty file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        QVERIFY(contents.contains("watch_folder"));
        QVERIFY(!contents.contains("sk_live_7f3a9c"));
    }

    void handEditedBooleansLoadAsUsableValues() {
        QFile file(path());
        // Truncate drops what the earlier tests saved under the same path.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            "[preferences]\nwatch_folder=/w\ninclude_subfolders=maybe\ninclude_photos=false\n"
            "include_videos=42\nlink_id=true\n");
        // Closing flushes the buffered text, which the store could otherwise miss.
        file.close();
        auto prefs = std::make_shared<QSettingsPreferencesStore>(path());
        SettingsRepository repo(prefs, std::make_shared<FakeCredentialStore>());
        auto loaded = outcome(repo.load());
        QVERIFY2(loaded, why(loaded));
        QCOMPARE(loaded.value().includeSubfolders, true);  // not a boolean: the default
        QCOMPARE(loaded.value().includePhotos, false);
        QCOMPARE(loaded.value().includeVideos, true);
        QCOMPARE(loaded.value().linkId, QStringLiteral("true"));
    }

    void unwritableFileFailsTheWrite() {
        // A folder where the file should be: QSettings cannot write it, even as root.
        const QString blocked = dir.filePath(QStringLiteral("blocked.ini"));
        QVERIFY(QDir().mkpath(blocked));
        auto prefs = std::make_shared<QSettingsPreferencesStore>(blocked);
        SettingsRepository repo(prefs, std::make_shared<FakeCredentialStore>());
        // The same repository and store serve the retry below, so a failure remembered by either
        // would show there.
        QVERIFY(!outcome(repo.save(AppSettings{})));
        // Once the cause is gone, the next save is stored: one failure does not break every later one.
        QVERIFY(QDir(blocked).removeRecursively());
        AppSettings next;
        next.watchFolder = QStringLiteral("/after/the/failure");
        auto retried = outcome(repo.save(next));
        QVERIFY2(retried, why(retried));
        QSettings file(blocked, QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("preferences/watch_folder")).toString(),
                 QStringLiteral("/after/the/failure"));
    }

    // A save is one record: all seven values reach the file together, in one write of it.
    void saveIsOneWriteOfTheFile() {
        const QString path = dir.filePath(QStringLiteral("whole.ini"));
        auto prefs = std::make_shared<QSettingsPreferencesStore>(path);
        SettingsRepository repo(prefs, std::make_shared<FakeCredentialStore>());
        AppSettings s;
        s.watchFolder = QStringLiteral("/new/folder");
        s.linkId = QStringLiteral("new-event");
        QVERIFY(outcome(repo.save(s)));
        QCOMPARE(prefs->commits(), 1);
        QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("preferences/watch_folder")).toString(),
                 QStringLiteral("/new/folder"));
        QCOMPARE(file.value(QStringLiteral("preferences/link_id")).toString(), QStringLiteral("new-event"));
        // The file is new to this test, so nothing from elsewhere is counted. Two fields were set
        // above; the other 24 keys are written without being set here. A preference added to the
        // save changes this number.
        QCOMPARE(file.allKeys().size(), 26);  // every preference, written in that one commit
    }
};

QTEST_GUILESS_MAIN(TestQSettingsPreferencesStore)
#include "tst_qsettings_preferences_store.moc"
