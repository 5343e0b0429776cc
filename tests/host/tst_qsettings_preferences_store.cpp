#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "host/QSettingsPreferencesStore.h"
#include "settings/PreferencesStoreError.h"
#include "settings/SettingsRepository.h"
#include "support/FakeCredentialStore.h"
#include "support/TaskResult.h"

using namespace quillmora;
using namespace quillmora::test;

class TestQSettingsPreferencesStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("prefs.ini")); }

private Q_SLOTS:
    void roundTripsTextsAndBooleans() {
        {
            QSettingsPreferencesStore store(path());
            QVERIFY(wait(store.open()).ok());
            QVERIFY(!store.containsKey(QStringLiteral("watch_folder")));
            QVERIFY(wait(store.writeText(QStringLiteral("watch_folder"), QStringLiteral("/Fotos/Ä b"))).ok());
            QVERIFY(wait(store.writeText(QStringLiteral("link_id"), QString())).ok());
            QVERIFY(wait(store.writeBool(QStringLiteral("include_photos"), false)).ok());
            QVERIFY(wait(store.writeBool(QStringLiteral("include_videos"), true)).ok());
        }
        QSettingsPreferencesStore reopened(path());
        QVERIFY(wait(reopened.open()).ok());
        QCOMPARE(reopened.readText(QStringLiteral("watch_folder")), QStringLiteral("/Fotos/Ä b"));
        QCOMPARE(reopened.readText(QStringLiteral("link_id")), QString());
        QVERIFY(reopened.containsKey(QStringLiteral("link_id")));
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
        QVERIFY(wait(repo.save(s)).ok());
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        QVERIFY(contents.contains("watch_folder"));
        QVERIFY(!contents.contains("sk_live_7f3a9c"));
    }

    void handEditedBooleansLoadAsUsableValues() {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            "[preferences]\nwatch_folder=/w\ninclude_subfolders=maybe\ninclude_photos=false\n"
            "include_videos=42\nlink_id=true\n");
        file.close();
        auto prefs = std::make_shared<QSettingsPreferencesStore>(path());
        SettingsRepository repo(prefs, std::make_shared<FakeCredentialStore>());
        auto loaded = wait(repo.load());
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.value->includeSubfolders, true);  // not a boolean: the default
        QCOMPARE(loaded.value->includePhotos, false);
        QCOMPARE(loaded.value->includeVideos, true);
        QCOMPARE(loaded.value->linkId, QStringLiteral("true"));
    }

    void unwritableFileFailsTheWrite() {
        // A folder where the file should be: QSettings cannot write it, even as root.
        const QString blocked = dir.filePath(QStringLiteral("blocked.ini"));
        QVERIFY(QDir().mkpath(blocked));
        auto prefs = std::make_shared<QSettingsPreferencesStore>(blocked);
        SettingsRepository repo(prefs, std::make_shared<FakeCredentialStore>());
        QVERIFY(wait(repo.save(AppSettings{})).failedWith<PreferencesStoreError>());
    }
};

QTEST_GUILESS_MAIN(TestQSettingsPreferencesStore)
#include "tst_qsettings_preferences_store.moc"
