/*
 * Checks how one AppSettings record is split between a preferences store and a credential store,
 * and how it is put together again. Tests seed the fakes' maps directly, as if a previous run had
 * left them so, then go through the repository and look at both the returned record and the fakes'
 * logs of writes and calls. An older JSON entry in the credential store and a backup key in the
 * preferences are moved during load, so load is tested for its side effects too. The order load,
 * then save matters for the API key: what a save does with it depends on what the load before it
 * could read.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "settings/SettingsRepository.h"
#include "support/FakeCredentialStore.h"
#include "support/FakePreferencesStore.h"
#include "support/TaskResult.h"

using namespace quillmora;
using namespace quillmora::test;

namespace {
// The presence of this key, not its value, tells load that the older entry needs no migration, so
// tests that want a plain load insert it first.
const QString kWatchFolder = QStringLiteral("watch_folder");
// Compared with the fake's write log as a whole, so a missing, extra or reordered write fails. The
// API key is not among these names, since it belongs in the credential store.
const QStringList kPreferenceOrder = {QStringLiteral("watch_folder"),   QStringLiteral("include_subfolders"),
                                      QStringLiteral("include_photos"), QStringLiteral("include_videos"),
                                      QStringLiteral("link_id"),        QStringLiteral("album_id"),
                                      QStringLiteral("language_code")};
// A save writes the options that came after the older entry as well.
const QStringList kSaveOrder =
    kPreferenceOrder + QStringList{QStringLiteral("link_title"),
                                   QStringLiteral("album_title"),
                                   QStringLiteral("start_watching_at_launch"),
                                   QStringLiteral("resume_after_interruption"),
                                   QStringLiteral("upload_copies_again"),
                                   QStringLiteral("photos_first"),
                                   QStringLiteral("upload_limit_mbit"),
                                   QStringLiteral("parallel_uploads"),
                                   QStringLiteral("upload_size"),
                                   QStringLiteral("min_rating"),
                                   QStringLiteral("hold_seconds"),
                                   QStringLiteral("metered_policy"),
                                   QStringLiteral("camera_receiver_enabled"),
                                   QStringLiteral("camera_receiver_port"),
                                   QStringLiteral("camera_receiver_address"),
                                   QStringLiteral("camera_receiver_users"),
                                   QStringLiteral("camera_receiver_passive_ports"),
                                   QStringLiteral("camera_receiver_tls"),
                                   QStringLiteral("camera_receiver_folder_per_camera")};
}  // namespace

class TestSettingsRepository : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePreferencesStore> prefs;
    // Both stores are shared with the repository, so a test can change entries, switch failures on
    // and off and read the logs while the repository is in use.
    std::shared_ptr<FakeCredentialStore> creds;
    // One repository serves a whole test. The tests of the key rely on this, because a save has to
    // know what the earlier load found.
    std::unique_ptr<SettingsRepository> repo;

    // Loads and unwraps the record, ending the program on failure: QVERIFY returns without a value
    // and so cannot be used in a function that returns one. A test that expects load to fail must
    // call repo->load() itself.
    AppSettings load() {
        auto result = outcome(repo->load());
        if (!result) {
            qFatal("load failed: %s", why(result).constData());
        }
        return result.value();
    }

private Q_SLOTS:
    // QtTest runs this before each test function and each data row, so no row sees the entries,
    // logs or failure switches of another.
    void init() {
        prefs = std::make_shared<FakePreferencesStore>();
        creds = std::make_shared<FakeCredentialStore>();
        repo = std::make_unique<SettingsRepository>(prefs, creds);
    }

    void emptyStoresLoadTheDefaultsAndWriteNothing() {
        const AppSettings s = load();
        QVERIFY(!s.watchFolder && !s.apiKey && !s.linkId && !s.albumId && !s.languageCode);
        // The include switches are on by default; an empty store must not read as "nothing
        // selected".
        QVERIFY(s.includeSubfolders && s.includePhotos && s.includeVideos);
        QVERIFY(prefs->writes.isEmpty());
    }

    // Leaves include_subfolders out on purpose: a key missing beside stored ones takes its own
    // default, true, while include_photos keeps the stored false.
    void storedValuesLoad() {
        prefs->values = {{kWatchFolder, QStringLiteral("/photos")},
                         {QStringLiteral("include_photos"), false},
                         {QStringLiteral("link_id"), QStringLiteral(" ev1 ")},
                         {QStringLiteral("album_id"), QString()},
                         {QStringLiteral("language_code"), QStringLiteral("de")}};
        creds->entries.insert(QStringLiteral("quillmora_api_key_v1"), QStringLiteral("key-1"));
        const AppSettings s = load();
        QCOMPARE(s.watchFolder, QStringLiteral("/photos"));
        QCOMPARE(s.includePhotos, false);
        QCOMPARE(s.includeSubfolders, true);
        QCOMPARE(s.linkId, QStringLiteral(" ev1 "));  // never trimmed
        QVERIFY(!s.albumId);                          // "" reads as absent
        QCOMPARE(s.languageCode, QStringLiteral("de"));
        QCOMPARE(s.apiKey, QStringLiteral("key-1"));
    }

    // The older entry is a single JSON text. With just one member in it, the migration still
    // writes all seven preferences, the other six with their defaults.
    void migratesOlderEntryHoldingOnlyIncludeVideos() {
        creds->entries.insert(QStringLiteral("app_settings_v1"), QStringLiteral("{\"includeVideos\":false}"));
        const AppSettings s = load();
        QCOMPARE(prefs->writes, kPreferenceOrder);
        // A missing key would give an empty string here as well; it is the write log checked above
        // that shows watch_folder was written. Its presence keeps the next load from migrating
        // again.
        QCOMPARE(prefs->values.value(kWatchFolder).toString(), QString());
        QCOMPARE(prefs->values.value(QStringLiteral("include_subfolders")).toBool(), true);
        QCOMPARE(prefs->values.value(QStringLiteral("include_videos")).toBool(), false);
        QVERIFY(!s.includeVideos);
        QVERIFY(!s.watchFolder && !s.linkId && !s.albumId && !s.languageCode);
        QVERIFY(!creds->entries.contains(QStringLiteral("app_settings_v1")));
    }

    // The camelCase members of the older entry become the snake_case preferences. The exception is
    // apiKey: the entry holds one, yet the loaded record must have none.
    void migrationMovesEveryMember() {
        const QJsonObject legacy{{QStringLiteral("watchFolder"), QStringLiteral("/old")},
                                 {QStringLiteral("includeSubfolders"), false},
                                 {QStringLiteral("linkId"), QStringLiteral("L")},
                                 {QStringLiteral("albumId"), QStringLiteral("A")},
                                 {QStringLiteral("languageCode"), QStringLiteral("en")},
                                 {QStringLiteral("apiKey"), QStringLiteral("never-moved")}};
        creds->entries.insert(QStringLiteral("app_settings_v1"),
                              QString::fromUtf8(QJsonDocument(legacy).toJson(QJsonDocument::Compact)));
        const AppSettings s = load();
        QCOMPARE(s.watchFolder, QStringLiteral("/old"));
        QCOMPARE(s.includeSubfolders, false);
        QCOMPARE(s.linkId, QStringLiteral("L"));
        QCOMPARE(s.albumId, QStringLiteral("A"));
        QCOMPARE(s.languageCode, QStringLiteral("en"));
        QVERIFY(!s.apiKey);
    }

    // A stored but empty folder still counts as present. If load went by the value instead, a user
    // without a watch folder would get the older entry's link back.
    void existingWatchFolderBlocksTheMigration() {
        prefs->values.insert(kWatchFolder, QString());
        creds->entries.insert(QStringLiteral("app_settings_v1"), QStringLiteral("{\"linkId\":\"x\"}"));
        const AppSettings s = load();
        QVERIFY(!s.linkId);
        QVERIFY(prefs->writes.isEmpty());
        QVERIFY(creds->entries.contains(QStringLiteral("app_settings_v1")));
        // The older entry is not even asked for, so once the preferences exist a start costs no
        // keychain read for it.
        QVERIFY(!creds->calls.contains(QStringLiteral("read:app_settings_v1")));
    }

    // Each row holds the older entry's text and what is expected of it: text that does not parse,
    // JSON of another shape, and objects whose members have the wrong types.
    void malformedOlderEntryStillGivesAUsableRecord_data() {
        QTest::addColumn<QString>("legacy");
        QTest::addColumn<bool>("includeVideos");
        QTest::addColumn<QString>("linkId");
        QTest::newRow("not json") << QStringLiteral("{{{ not json") << true << QString();
        // This parses, but the top level is no object, so there are no members to take and the
        // defaults apply.
        QTest::newRow("json array") << QStringLiteral("[1,2]") << true << QString();
        QTest::newRow("empty text") << QString() << true << QString();
        // Values are not converted: "no" does not become false, so includeVideos stays true, and
        // 42 does not become the link id "42".
        QTest::newRow("members of other types")
            << QStringLiteral("{\"includeVideos\":\"no\",\"linkId\":42,\"watchFolder\":null}") << true
            << QString();
        // Members are judged one by one. The bad linkId is dropped without taking the valid
        // includeVideos with it, so false is expected.
        QTest::newRow("one good member among bad ones")
            << QStringLiteral("{\"includeVideos\":false,\"linkId\":[1]}") << false << QString();
    }
    // A broken entry is treated as migrated: the preferences are written in full and the entry is
    // removed, so it cannot trouble later starts.
    void malformedOlderEntryStillGivesAUsableRecord() {
        QFETCH(QString, legacy);
        QFETCH(bool, includeVideos);
        creds->entries.insert(QStringLiteral("app_settings_v1"), legacy);
        const AppSettings s = load();
        QCOMPARE(s.includeVideos, includeVideos);
        QVERIFY(!s.linkId && !s.watchFolder);
        QCOMPARE(prefs->writes, kPreferenceOrder);  // moved once, never tried again
        QVERIFY(!creds->entries.contains(QStringLiteral("app_settings_v1")));
    }

    // An entry that cannot be read is handled differently from a malformed one: nothing is written
    // or removed, and with watch_folder still missing a later load can migrate it.
    void failingCredentialStoreFallsBackToBackupKey() {
        creds->failAll = true;
        creds->entries.insert(QStringLiteral("app_settings_v1"), QStringLiteral("{}"));
        prefs->values.insert(QStringLiteral("api_key_backup"), QStringLiteral("backup-key"));
        const AppSettings s = load();
        QCOMPARE(s.apiKey, QStringLiteral("backup-key"));
        QVERIFY(prefs->writes.isEmpty());  // the older entry could not be read: nothing moved

        // The credential store is still failing here. The save succeeds all the same, because the
        // key is the one load returned and so calls for no keychain write.
        auto saved = outcome(repo->save(s));
        QVERIFY2(saved, why(saved));
        QCOMPARE(prefs->writes, kSaveOrder);
        // The key must not slip into the preferences under its keychain name when the keychain is
        // out of reach.
        QVERIFY(!prefs->values.contains(QStringLiteral("quillmora_api_key_v1")));
    }

    // The camera receiver's settings come back as saved; a hand-edited range or port that makes no
    // sense gives the defaults.
    void cameraReceiverSettingsRoundTrip() {
        AppSettings settings;
        settings.cameras.enabled = true;
        settings.cameras.port = 2222;
        settings.cameras.address = QStringLiteral("192.168.1.10");
        settings.cameras.users = {QStringLiteral("A"), QStringLiteral("B")};
        settings.cameras.passiveFirst = 51000;
        settings.cameras.passiveLast = 51010;
        settings.cameras.encryptionRequired = true;
        settings.cameras.folderPerCamera = true;
        QVERIFY(outcome(repo->save(settings)));
        // Compares the whole camera group at once, so a field that is saved but not read back, or
        // the reverse, fails here.
        QCOMPARE(load().cameras, settings.cameras);
        // The range is one text, "first-last". Both numbers would do as ports, but 60000 lies
        // above 50000, so both ends return to their defaults, not just one. The 99999 below is
        // beyond 65535, the highest port there is.
        prefs->values.insert(QStringLiteral("camera_receiver_passive_ports"), QStringLiteral("60000-50000"));
        prefs->values.insert(QStringLiteral("camera_receiver_port"), QStringLiteral("99999"));
        const CameraReceiverSettings loaded = load().cameras;
        // Expected values come from a default-constructed record, so the test keeps holding if the
        // defaults change.
        QCOMPARE(loaded.passiveFirst, CameraReceiverSettings{}.passiveFirst);
        QCOMPARE(loaded.passiveLast, CameraReceiverSettings{}.passiveLast);
        QCOMPARE(loaded.port, CameraReceiverSettings{}.port);
    }

    // The keychain could not be read at load (locked, slow, absent): saving other settings must not
    // write the form's empty or backup key over the stored one; a key the user typed is written.
    void keyThatCouldNotBeReadIsNotOverwritten() {
        creds->entries.insert(QStringLiteral("quillmora_api_key_v1"), QStringLiteral("stored-key"));
        // Set before the load and cleared before the save: the load fails to read the key, while
        // the save meets a working keychain. The repository has to remember the failed read, or
        // the empty key in the form would look like one the user had cleared and the stored one
        // would be lost.
        creds->failAll = true;
        AppSettings s = load();
        QVERIFY(!s.apiKey);
        creds->failAll = false;
        s.watchFolder = QStringLiteral("/another/folder");
        QVERIFY(outcome(repo->save(s)));
        QCOMPARE(creds->entries.value(QStringLiteral("quillmora_api_key_v1")), QStringLiteral("stored-key"));
        // A key that differs from what load returned can only have been typed, so it replaces the
        // stored one although that was never read.
        s.apiKey = QStringLiteral("typed-key");
        QVERIFY(outcome(repo->save(s)));
        QCOMPARE(creds->entries.value(QStringLiteral("quillmora_api_key_v1")), QStringLiteral("typed-key"));
    }

    // The keychain is written only for a key the user changed: never an unchanged key, never an empty
    // one, never over a key that could not be read (a locked keyring that answers "not found" is the
    // adapter's to report as unreadable).
    void keychainIsWrittenOnlyForAChangedKey_data() {
        QTest::addColumn<QString>("stored");  // "" for no entry
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("form");  // the key the save is given ("" for none)
        QTest::addColumn<QString>("call");  // the keychain call the save makes, "" for none
        QTest::addColumn<QString>("after");
        const QString k = QStringLiteral("stored-key");
        // The form holds exactly what load returned, so there is nothing to write.
        QTest::newRow("unchanged") << k << false << "" << k << "" << k;
        QTest::newRow("changed") << k << false << ""
                                 << "new-key"
                                 << "write:quillmora_api_key_v1"
                                 << "new-key";
        // Load read the key and the form comes back without it, so the user removed it. Compare
        // "unreadable, form empty" below: the same stored key and the same empty form, but no
        // call, as load never saw the key.
        QTest::newRow("cleared by the user") << k << false << ""
                                             << ""
                                             << "remove:quillmora_api_key_v1"
                                             << "";
        QTest::newRow("absent and still empty") << "" << false << ""
                                                << ""
                                                << ""
                                                << "";
        QTest::newRow("typed where none was") << "" << false << ""
                                              << "typed"
                                              << "write:quillmora_api_key_v1"
                                              << "typed";
        QTest::newRow("unreadable, form empty") << k << true << ""
                                                << ""
                                                << "" << k;
        // The form shows the backup only because the keychain did not answer. Saving it unchanged
        // must not put "backup" in place of "stored-key".
        QTest::newRow("unreadable, backup shown") << k << true << "backup"
                                                  << "backup"
                                                  << "" << k;
        QTest::newRow("unreadable, typed") << k << true << ""
                                           << "typed"
                                           << "write:quillmora_api_key_v1"
                                           << "typed";
        // The load itself writes the backup into the keychain here. The save then finds the form
        // equal to the key in use and makes no call of its own.
        QTest::newRow("backup moved into the keychain at load") << "" << false << "backup"
                                                                << "backup"
                                                                << ""
                                                                << "backup";
    }
    void keychainIsWrittenOnlyForAChangedKey() {
        QFETCH(QString, stored);
        QFETCH(bool, unreadable);
        QFETCH(QString, backup);
        QFETCH(QString, form);
        QFETCH(QString, call);
        QFETCH(QString, after);
        const QString entry = QStringLiteral("quillmora_api_key_v1");
        // An empty column means that no entry exists, which is not the same as an entry with empty
        // text.
        if (!stored.isEmpty()) {
            creds->entries.insert(entry, stored);
        }
        if (!backup.isEmpty()) {
            prefs->values.insert(QStringLiteral("api_key_backup"), backup);
        }
        creds->failAll = unreadable;
        AppSettings s = load();
        creds->failAll = false;  // the keychain is open again by the time the user saves
        // Drops the calls made by the load, its reads and in the last row its write, so that only
        // the save's calls are compared below.
        creds->calls.clear();
        s.apiKey = form.isEmpty() ? std::nullopt : std::optional<QString>(form);
        QVERIFY(outcome(repo->save(s)));
        // The list is compared as a whole: a save makes the one expected call or none, and does
        // not read the entry first.
        QCOMPARE(creds->calls, call.isEmpty() ? QStringList() : QStringList{call});
        // After a removal, value() gives an empty string for the missing entry, which matches the
        // "" in that row.
        QCOMPARE(creds->entries.value(entry), after);
        // A second save of the same form touches the keychain no more.
        creds->calls.clear();
        // Passes only if the first save also updates the key the repository takes as stored;
        // otherwise "changed" would write "new-key" a second time.
        QVERIFY(outcome(repo->save(s)));
        QVERIFY(creds->calls.isEmpty());
    }

    // A key an earlier release kept in the clear moves into the keychain once and leaves the settings
    // file; where the keychain holds a key already, the copy only leaves; where the keychain does not
    // take it, it stays (and stays the key in use).
    void backupKeyMovesIntoTheKeychainOnce_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<QString>("expectedKey");
        QTest::addColumn<QString>("keychainAfter");
        QTest::addColumn<bool>("backupKept");
        QTest::newRow("moved") << "" << false << "backup"
                               << "backup" << false;
        QTest::newRow("keychain has one: copy dropped") << "stored" << false << "stored"
                                                        << "stored" << false;
        // The refused write must not cost the user the key: the preferences keep the copy and load
        // still returns it.
        QTest::newRow("keychain refuses: kept") << "" << true << "backup"
                                                << "" << true;
    }
    void backupKeyMovesIntoTheKeychainOnce() {
        QFETCH(QString, stored);
        QFETCH(bool, writeFails);
        QFETCH(QString, expectedKey);
        QFETCH(QString, keychainAfter);
        QFETCH(bool, backupKept);
        const QString entry = QStringLiteral("quillmora_api_key_v1");
        if (!stored.isEmpty()) {
            creds->entries.insert(entry, stored);
        }
        // Only writes fail here. Reads still answer, so load learns that the keychain has no key,
        // rather than that it could not be read.
        creds->failWrites = writeFails;
        prefs->values.insert(QStringLiteral("api_key_backup"), QStringLiteral("backup"));
        QCOMPARE(load().apiKey, expectedKey);
        QCOMPARE(creds->entries.value(entry), keychainAfter);
        QCOMPARE(prefs->values.contains(QStringLiteral("api_key_backup")), backupKept);
        creds->calls.clear();
        QCOMPARE(load().apiKey, expectedKey);  // once: a second start has nothing to move
        // Where the keychain refuses, the copy is still there and the second load tries again: one
        // attempt, logged though it fails. In the other rows the copy is gone and there is nothing
        // to write.
        QCOMPARE(creds->calls.filter(QStringLiteral("write:")).size(), writeFails ? 1 : 0);
    }

    // A keychain entry with empty text counts as no key; otherwise it would hide the usable
    // backup.
    void emptyStoredKeyFallsBackToBackup() {
        creds->entries.insert(QStringLiteral("quillmora_api_key_v1"), QString());
        prefs->values.insert(QStringLiteral("api_key_backup"), QStringLiteral("b"));
        QCOMPARE(load().apiKey, QStringLiteral("b"));
    }

    // The numbers and switches set here differ from their defaults, so a value lost on the way
    // would come back as the default and fail the comparison.
    void saveWritesInOrderAndTheKeyOnlyToTheCredentialStore() {
        AppSettings s;
        s.watchFolder = QStringLiteral("/w");
        s.includeVideos = false;
        s.apiKey = QStringLiteral("secret");
        s.languageCode = QStringLiteral("en");
        s.startWatchingAtLaunch = true;
        s.resumeAfterInterruption = false;
        s.uploadCopiesAgain = true;
        s.photosFirst = true;
        s.uploadLimitMbitPerSecond = 12;
        s.parallelUploads = 3;
        s.uploadSize = UploadSize::Web;
        s.minRating = 3;
        s.holdSeconds = 30;
        s.meteredPolicy = MeteredPolicy::Photos;
        QVERIFY(outcome(repo->save(s)));
        QCOMPARE(prefs->writes, kSaveOrder);
        // An absent link is saved as empty text, not skipped: the write order above includes
        // link_id, and load reads "" as absent again.
        QCOMPARE(prefs->values.value(QStringLiteral("link_id")).toString(), QString());
        QCOMPARE(creds->entries.value(QStringLiteral("quillmora_api_key_v1")), QStringLiteral("secret"));
        // Looks through every stored value, not just the likely names, so the key is found under
        // whichever preference it might land. The as_const keeps the loop from detaching the
        // shared Qt container.
        for (const QVariant& value : std::as_const(prefs->values)) {
            QVERIFY(!value.toString().contains(QStringLiteral("secret")));
        }
        const AppSettings back = load();
        QCOMPARE(back.watchFolder, s.watchFolder);
        QCOMPARE(back.includeVideos, false);
        QVERIFY(back.startWatchingAtLaunch && back.photosFirst && !back.resumeAfterInterruption &&
                back.uploadCopiesAgain);
        QCOMPARE(back.uploadLimitMbitPerSecond, 12);
        QCOMPARE(back.parallelUploads, 3);
        // Choices are stored as words, so the text in the settings file does not depend on the
        // order of the enum's values.
        QCOMPARE(prefs->values.value(QStringLiteral("upload_size")).toString(), QStringLiteral("web"));
        QVERIFY(back.uploadSize == UploadSize::Web);
        QCOMPARE(back.minRating, 3);
        QCOMPARE(back.holdSeconds, 30);
        QCOMPARE(prefs->values.value(QStringLiteral("metered_policy")).toString(), QStringLiteral("photos"));
        QVERIFY(back.meteredPolicy == MeteredPolicy::Photos);
        QCOMPARE(back.apiKey, s.apiKey);
    }

    // Each text is put into several settings at once, and the columns give what each makes of it.
    // A number out of range becomes the default, not the nearest allowed value.
    void numbersOutOfRangeFallBackToTheDefault_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("parallel");
        QTest::addColumn<int>("stars");
        QTest::newRow("absent") << QString() << 0 << 1 << 0;
        QTest::newRow("plain") << QStringLiteral("2") << 2 << 2 << 2;
        // Numbers are trimmed before they are read, unlike the link id, which keeps its spaces.
        QTest::newRow("spaces") << QStringLiteral(" 4 ") << 4 << 4 << 4;
        // Zero is a valid limit and a valid rating, but too low for parallel uploads, which go
        // back to 1.
        QTest::newRow("zero") << QStringLiteral("0") << 0 << 1 << 0;
        QTest::newRow("negative") << QStringLiteral("-3") << 0 << 1 << 0;
        QTest::newRow("above both") << QStringLiteral("1001") << 0 << 1 << 0;
        // The ranges are checked separately: 5 is accepted as limit and as rating, but is one more
        // than parallel uploads allow, so that gives 1 and not 4.
        QTest::newRow("parallel too large") << QStringLiteral("5") << 5 << 1 << 5;
        QTest::newRow("stars too many") << QStringLiteral("6") << 6 << 1 << 0;
        QTest::newRow("not a number") << QStringLiteral("fast") << 0 << 1 << 0;
    }
    void numbersOutOfRangeFallBackToTheDefault() {
        QFETCH(QString, stored);
        QFETCH(int, limit);
        QFETCH(int, parallel);
        QFETCH(int, stars);
        prefs->values.insert(kWatchFolder, QStringLiteral("/w"));
        // Only the "absent" row holds a null string, and for it the keys are left out altogether.
        // isEmpty() would not tell it from a stored empty text.
        if (!stored.isNull()) {
            prefs->values.insert(QStringLiteral("upload_limit_mbit"), stored);
            prefs->values.insert(QStringLiteral("parallel_uploads"), stored);
            prefs->values.insert(QStringLiteral("min_rating"), stored);
            prefs->values.insert(QStringLiteral("hold_seconds"), stored);
        }
        const AppSettings s = load();
        QCOMPARE(s.uploadLimitMbitPerSecond, limit);
        QCOMPARE(s.parallelUploads, parallel);
        QCOMPARE(s.minRating, stars);
        QCOMPARE(s.holdSeconds, 0);                                  // none of these is a wait offered
        QVERIFY(!s.startWatchingAtLaunch && !s.photosFirst);         // off unless chosen
        QVERIFY(s.resumeAfterInterruption && !s.uploadCopiesAgain);  // as they are unless changed
    }

    // The upload size's words, and what anything else reads as: the original, as before it was chosen.
    void uploadSizeWords_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("longSide");
        QTest::newRow("absent") << QString() << 0;
        QTest::newRow("original") << QStringLiteral("original") << 0;
        QTest::newRow("large") << QStringLiteral("large") << 3840;
        QTest::newRow("web") << QStringLiteral("web") << 2048;
        // Surrounding spaces are dropped, but case counts: "WEB" in the next row is an unknown
        // word and gives the original.
        QTest::newRow("web, spaced") << QStringLiteral(" web ") << 2048;
        QTest::newRow("other case") << QStringLiteral("WEB") << 0;
        QTest::newRow("unknown") << QStringLiteral("tiny") << 0;
    }
    void uploadSizeWords() {
        QFETCH(QString, stored);
        QFETCH(int, longSide);
        prefs->values.insert(kWatchFolder, QStringLiteral("/w"));
        if (!stored.isNull()) {
            prefs->values.insert(QStringLiteral("upload_size"), stored);
        }
        // Goes through longSide, so each row covers both the step from word to enum and the step
        // from enum to number. Unknown words end at 0, just like the original.
        QCOMPARE(AppSettings::longSide(load().uploadSize), longSide);
    }

    // An empty key is never written, not even by a save that no load came before.
    void absentKeyNeverOverwritesAStoredOne() {
        creds->entries.insert(QStringLiteral("quillmora_api_key_v1"), QStringLiteral("old"));
        // No load has run, so the repository cannot know that a key exists, and an empty key in
        // the record must not be taken for one the user cleared. The keychain is not touched at
        // all, not even to read.
        QVERIFY(outcome(repo->save(AppSettings{})));
        QCOMPARE(creds->entries.value(QStringLiteral("quillmora_api_key_v1")), QStringLiteral("old"));
        QVERIFY(creds->calls.isEmpty());
    }

    void preferencesFailuresReachTheCaller() {
        // include_videos is fourth in the save order. The three writes before it are done and stay
        // in the log, the refused one is not counted, and nothing after it is tried.
        prefs->failWriteOfKey = QStringLiteral("include_videos");
        auto saved = outcome(repo->save(AppSettings{}));
        QVERIFY(!saved);
        QCOMPARE(prefs->writes.size(), 3);  // earlier writes stay done
        QVERIFY(!creds->calls.contains(QStringLiteral("write:quillmora_api_key_v1")));

        prefs->failOpen = true;
        // Calls the repository directly, since the load() helper would end the program on this
        // expected failure.
        QVERIFY(!outcome(repo->load()));
    }

    // The argument names just the fields to change; a field left out means "keep", not "clear". So
    // the copy takes the new language and keeps folder, key and the false includePhotos.
    void copyWithChangesOnlyWhatIsGiven() {
        AppSettings s;
        s.watchFolder = QStringLiteral("/w");
        s.apiKey = QStringLiteral("k");
        s.includePhotos = false;
        const AppSettings de = s.copyWith({.languageCode = QStringLiteral("de")});
        QCOMPARE(de.languageCode, QStringLiteral("de"));
        QCOMPARE(de.watchFolder, s.watchFolder);
        QCOMPARE(de.apiKey, s.apiKey);
        QCOMPARE(de.includePhotos, false);
        // With nothing given the copy equals the source, and a language that was absent stays
        // absent.
        const AppSettings same = s.copyWith({});
        QCOMPARE(same.watchFolder, s.watchFolder);
        QVERIFY(!same.languageCode);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included after the class, because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSettingsRepository)
#include "tst_settings_repository.moc"
