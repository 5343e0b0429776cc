/*
 * Loads and saves the user's settings across two stores: the plain values in the preferences, the
 * API key in the keychain. load opens the preferences, moves an older single entry over where
 * needed, settles which API key is in use, then reads each value with a fallback for a missing or
 * malformed one. save writes the preferences first and goes to the keychain only if the key calls
 * for it. That choice rests on the shared key state, where load notes what the keychain held, what
 * key it handed out and whether the keychain could be read.
 */
#include "settings/SettingsRepository.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>

#include "ports/CredentialStore.h"
#include "ports/PreferencesStore.h"
#include "settings/SettingsKeys.h"

namespace quillmora {

namespace keys = settings_keys;

namespace {

Q_LOGGING_CATEGORY(lcSettings, "quillmora.settings")

std::optional<QString> nonEmpty(std::optional<QString> text) {
    // save writes an absent text as an empty one, so empty has to read back as absent.
    if (text && text->isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// Members of the older entry that are missing, null or of another type take the defaults.
QString legacyText(const QJsonObject& object, QLatin1StringView name) {
    const QJsonValue value = object.value(name);
    return value.isString() ? value.toString() : QString();
}

// True is right for the three flags read through here, which are all on by default.
bool legacyBool(const QJsonObject& object, QLatin1StringView name) {
    const QJsonValue value = object.value(name);
    return value.isBool() ? value.toBool() : true;
}

// Anything but a whole number in range (a hand-edited file, say) means no cap.
int uploadLimit(const std::optional<QString>& text) {
    bool ok = false;
    // Without a text ok stays false and the result is 0. A number out of range is not clamped:
    // "1000" is kept, "1001" means no cap.
    const int value = text ? text->trimmed().toInt(&ok) : 0;
    return ok && value > 0 && value <= AppSettings::kMaxUploadLimitMbitPerSecond ? value : 0;
}

// Likewise anything but 1 to 4 means one at a time.
int parallelUploads(const std::optional<QString>& text) {
    bool ok = false;
    // Here too nothing is clamped: "4" is kept, while "8" gives 1 and not 4.
    const int value = text ? text->trimmed().toInt(&ok) : 1;
    return ok && value >= 1 && value <= AppSettings::kMaxParallelUploads ? value : 1;
}

// Stars from 1 to 5; anything else sends every photo.
int minRating(const std::optional<QString>& text) {
    bool ok = false;
    const int value = text ? text->trimmed().toInt(&ok) : 0;
    return ok && value >= 1 && value <= 5 ? value : 0;
}

// One of the offered waits; anything else sends at once.
int holdSeconds(const std::optional<QString>& text) {
    bool ok = false;
    const int value = text ? text->trimmed().toInt(&ok) : 0;
    // A wait between two choices is not rounded: "30" stays 30, "45" gives 0.
    for (const int choice : AppSettings::kHoldChoices) {
        if (ok && value == choice) {
            return value;
        }
    }
    return 0;
}

// An absent text leaves ok false, so the fallback is returned. The fallback itself is not checked,
// which lets a caller pass 0 to recognise a bad port.
int portNumber(const std::optional<QString>& text, int fallback) {
    bool ok = false;
    const int value = text ? text->trimmed().toInt(&ok) : fallback;
    return ok && value >= 1 && value <= 65535 ? value : fallback;
}

// Starts from the defaults of CameraReceiverSettings and replaces only what the preferences give
// in usable form, so a bad port or range leaves the default standing.
CameraReceiverSettings cameraSettings(PreferencesStore& preferences) {
    CameraReceiverSettings cameras;
    cameras.enabled = preferences.readBool(keys::kCameraReceiverEnabled).value_or(false);
    cameras.port = portNumber(preferences.readText(keys::kCameraReceiverPort), cameras.port);
    cameras.address = preferences.readText(keys::kCameraReceiverAddress).value_or(QString()).trimmed();
    for (const QString& user : preferences.readText(keys::kCameraReceiverUsers)
                                   .value_or(QString())
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Names are compared after trimming: "anna, anna" gives one user, and the order of first
        // mention is kept.
        if (!cameras.users.contains(user.trimmed())) {
            cameras.users.append(user.trimmed());
        }
    }
    // "50000-50099"; anything else keeps the default range.
    const QStringList range =
        preferences.readText(keys::kCameraReceiverPassivePorts).value_or(QString()).split(QLatin1Char('-'));
    // A missing text splits into a single empty part and so keeps the default range.
    if (range.size() == 2) {
        const int first = portNumber(range[0], 0);
        const int last = portNumber(range[1], 0);
        // A part that is no port came back as 0, which fails one of these tests: "x-50099" the
        // first, "50000-x" the second. Both ends are replaced together or not at all.
        if (first >= 1024 && last >= first) {
            cameras.passiveFirst = first;
            cameras.passiveLast = last;
        }
    }
    cameras.encryptionRequired =
        preferences.readText(keys::kCameraReceiverTls).value_or(QString()) == QLatin1StringView("required");
    cameras.folderPerCamera = preferences.readBool(keys::kCameraReceiverFolderPerCamera).value_or(false);
    return cameras;
}

}  // namespace

SettingsRepository::SettingsRepository(std::shared_ptr<PreferencesStore> preferences,
                                       std::shared_ptr<CredentialStore> credentials)
    : preferences_(std::move(preferences)), credentials_(std::move(credentials)) {}

QCoro::Task<Result<AppSettings>> SettingsRepository::load() {
    // The coroutine holds its own shares of the stores, so they stay alive while it is suspended,
    // even if the repository is gone by then.
    auto preferences = preferences_;
    auto credentials = credentials_;
    auto keyState = keyState_;
    auto opening = preferences->open();
    if (const Result<void> opened = co_await std::move(opening); !opened) {
        co_return opened.failure();
    }
    auto migrating = migrateLegacySettingsIfNeeded(*preferences, credentials);
    if (const Result<void> migrated = co_await std::move(migrating); !migrated) {
        co_return migrated.failure();
    }

    auto reading = credentials->read(keys::kApiKey);
    const Result<std::optional<QString>> read = co_await std::move(reading);
    // Unlike the preferences, a keychain that cannot be read does not fail the load: the other
    // settings are still returned, and the failure is noted for save.
    const bool unread = !read;
    std::optional<QString> apiKey = read ? nonEmpty(read.value()) : std::nullopt;
    const std::optional<QString> backup = nonEmpty(preferences->readText(keys::kApiKeyBackup));
    // Asks for the entry and not for its text, so that an empty one is removed as well. After a
    // failed read nothing is moved, as it is unknown whether the keychain holds a key already.
    if (!unread && preferences->containsKey(keys::kApiKeyBackup)) {
        // An earlier release kept the key in the clear in the settings file: it moves into the keychain
        // (unless that holds one already) and leaves the file, once the keychain has it.
        bool moved = true;
        if (!apiKey && backup) {
            auto writing = credentials->write(keys::kApiKey, *backup);
            if (co_await std::move(writing)) {
                apiKey = backup;
            } else {
                moved = false;
                qCWarning(lcSettings,
                          "The keychain did not take the API key kept in the settings file; "
                          "it stays there until the keychain can be written");
            }
        }
        if (moved) {
            auto removing = preferences->remove(keys::kApiKeyBackup);
            // Only logged: the next load finds the entry again, sees a key in the keychain and
            // goes straight to the removal.
            if (!co_await std::move(removing)) {
                qCWarning(lcSettings, "The API key kept in the settings file could not be removed from it");
            }
        }
    }
    keyState->unread = unread;
    // Set before the fallback below, so this is what the keychain holds and never the file's copy.
    // If the keychain refused that copy above, stored stays absent, and the next save of the same
    // key tries to write it again.
    keyState->stored = apiKey;
    if (!apiKey) {
        apiKey = backup;  // the keychain cannot be read: the key kept in the file is the one in use
    }

    // The fallbacks given to value_or repeat the defaults of the AppSettings fields; a default
    // changed there has to be changed here too.
    AppSettings settings;
    settings.watchFolder = nonEmpty(preferences->readText(keys::kWatchFolder));
    settings.includeSubfolders = preferences->readBool(keys::kIncludeSubfolders).value_or(true);
    settings.includePhotos = preferences->readBool(keys::kIncludePhotos).value_or(true);
    settings.includeVideos = preferences->readBool(keys::kIncludeVideos).value_or(true);
    settings.apiKey = apiKey;
    settings.linkId = nonEmpty(preferences->readText(keys::kLinkId));
    settings.albumId = nonEmpty(preferences->readText(keys::kAlbumId));
    settings.languageCode = nonEmpty(preferences->readText(keys::kLanguageCode));
    settings.linkTitle = nonEmpty(preferences->readText(keys::kLinkTitle));
    settings.albumTitle = nonEmpty(preferences->readText(keys::kAlbumTitle));
    settings.startWatchingAtLaunch = preferences->readBool(keys::kStartWatchingAtLaunch).value_or(false);
    settings.resumeAfterInterruption = preferences->readBool(keys::kResumeAfterInterruption).value_or(true);
    settings.uploadCopiesAgain = preferences->readBool(keys::kUploadCopiesAgain).value_or(false);
    settings.photosFirst = preferences->readBool(keys::kPhotosFirst).value_or(false);
    settings.uploadLimitMbitPerSecond = uploadLimit(preferences->readText(keys::kUploadLimitMbit));
    settings.parallelUploads = parallelUploads(preferences->readText(keys::kParallelUploads));
    settings.uploadSize = AppSettings::uploadSizeFromCode(preferences->readText(keys::kUploadSize));
    settings.minRating = minRating(preferences->readText(keys::kMinRating));
    settings.holdSeconds = holdSeconds(preferences->readText(keys::kHoldSeconds));
    settings.meteredPolicy = AppSettings::meteredPolicyFromCode(preferences->readText(keys::kMeteredPolicy));
    settings.cameras = cameraSettings(*preferences);
    // The key as handed out, the file's copy included. After a failed read, save compares with
    // this to tell an untouched key from a new one.
    keyState->shown = settings.apiKey;
    co_return std::move(settings);
}

// Moves the older JSON entry from the credential store into separate preferences, once. The watch
// folder's key is the mark that this is done; both this method and save write it. An entry that
// cannot be read counts as none and leaves no mark, so the next load looks again unless a save
// came in between.
QCoro::Task<Result<void>> SettingsRepository::migrateLegacySettingsIfNeeded(
    PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials) {
    if (preferences.containsKey(keys::kWatchFolder)) {
        co_return Result<void>();
    }
    auto reading = credentials->read(keys::kLegacySettings);
    const Result<std::optional<QString>> read = co_await std::move(reading);
    const std::optional<QString> legacy = read ? read.value() : std::nullopt;
    if (!legacy) {
        co_return Result<void>();
    }

    // Earlier releases wrote a JSON object; anything else carries nothing usable, so the defaults are
    // moved over and the unreadable entry is dropped like a readable one.
    const QJsonObject object = QJsonDocument::fromJson(legacy->toUtf8()).object();

    // The folder is written even when the entry had none, as an empty text, because its key is the
    // mark checked above.
    QList<PreferenceWrite> moved{
        {keys::kWatchFolder, legacyText(object, QLatin1StringView("watchFolder"))},
        {keys::kIncludeSubfolders, legacyBool(object, QLatin1StringView("includeSubfolders"))},
        {keys::kIncludePhotos, legacyBool(object, QLatin1StringView("includePhotos"))},
        {keys::kIncludeVideos, legacyBool(object, QLatin1StringView("includeVideos"))},
        {keys::kLinkId, legacyText(object, QLatin1StringView("linkId"))},
        {keys::kAlbumId, legacyText(object, QLatin1StringView("albumId"))},
        {keys::kLanguageCode, legacyText(object, QLatin1StringView("languageCode"))},
    };
    auto writing = preferences.writeAll(std::move(moved));
    // The old entry is removed only after this write has succeeded; a failure returns with the
    // entry still in place for another try.
    if (const Result<void> written = co_await std::move(writing); !written) {
        co_return written;
    }

    // A failure is of no account: the moved values win from now on, a leftover entry is never read again.
    auto removing = credentials->remove(keys::kLegacySettings);
    co_await std::move(removing);
    co_return Result<void>();
}

// A failed write of the preferences returns before the keychain is touched. A failed write of the
// API key still returns success, and storeFailed is what records it.
QCoro::Task<Result<void>> SettingsRepository::save(AppSettings settings) {
    auto preferences = preferences_;
    auto credentials = credentials_;
    auto keyState = keyState_;
    auto opening = preferences->open();
    if (const Result<void> opened = co_await std::move(opening); !opened) {
        co_return opened;
    }
    // Absent texts go in as empty ones, which load turns back into absent. Numbers, the size and
    // the policy go in as text in the form load's parsers accept, so a change of format has to be
    // made on both sides.
    QList<PreferenceWrite> values{
        {keys::kWatchFolder, settings.watchFolder.value_or(QString())},
        {keys::kIncludeSubfolders, settings.includeSubfolders},
        {keys::kIncludePhotos, settings.includePhotos},
        {keys::kIncludeVideos, settings.includeVideos},
        {keys::kLinkId, settings.linkId.value_or(QString())},
        {keys::kAlbumId, settings.albumId.value_or(QString())},
        {keys::kLanguageCode, settings.languageCode.value_or(QString())},
        {keys::kLinkTitle, settings.linkTitle.value_or(QString())},
        {keys::kAlbumTitle, settings.albumTitle.value_or(QString())},
        {keys::kStartWatchingAtLaunch, settings.startWatchingAtLaunch},
        {keys::kResumeAfterInterruption, settings.resumeAfterInterruption},
        {keys::kUploadCopiesAgain, settings.uploadCopiesAgain},
        {keys::kPhotosFirst, settings.photosFirst},
        {keys::kUploadLimitMbit, QString::number(settings.uploadLimitMbitPerSecond)},
        {keys::kParallelUploads, QString::number(settings.parallelUploads)},
        {keys::kUploadSize, AppSettings::code(settings.uploadSize)},
        {keys::kMinRating, QString::number(settings.minRating)},
        {keys::kHoldSeconds, QString::number(settings.holdSeconds)},
        {keys::kMeteredPolicy, AppSettings::code(settings.meteredPolicy)},
        {keys::kCameraReceiverEnabled, settings.cameras.enabled},
        {keys::kCameraReceiverPort, QString::number(settings.cameras.port)},
        {keys::kCameraReceiverAddress, settings.cameras.address},
        {keys::kCameraReceiverUsers, settings.cameras.users.join(QLatin1Char(','))},
        {keys::kCameraReceiverPassivePorts,
         QStringLiteral("%1-%2").arg(settings.cameras.passiveFirst).arg(settings.cameras.passiveLast)},
        {keys::kCameraReceiverTls,
         settings.cameras.encryptionRequired ? QStringLiteral("required") : QStringLiteral("offered")},
        {keys::kCameraReceiverFolderPerCamera, settings.cameras.folderPerCamera},
    };
    auto writing = preferences->writeAll(std::move(values));
    if (const Result<void> written = co_await std::move(writing); !written) {
        co_return written;
    }

    // The keychain is touched only for a key the user changed: a key that could not be read stays as it
    // is whatever the form held, and an empty key is never written over a stored one.
    const std::optional<QString> apiKey = nonEmpty(settings.apiKey);
    // After a failed read, the key handed out and an empty one are both left alone, so only a new
    // key is written. After a good read the comparison is with the stored key: with "a" stored,
    // "a" does nothing, "b" is written and an empty field goes on to the removal.
    if (keyState->unread ? apiKey == keyState->shown || !apiKey : apiKey == keyState->stored) {
        co_return Result<void>();
    }
    // The user cleared a key that was read: it is removed.
    auto storing = apiKey ? credentials->write(keys::kApiKey, *apiKey) : credentials->remove(keys::kApiKey);
    if (!co_await std::move(storing)) {
        // stored and shown keep their old values, so the next save with the same key tries the
        // keychain again.
        keyState->storeFailed = true;  // the key is then simply not stored; the other settings stay saved
        co_return Result<void>();
    }
    // The keychain now holds exactly this key, so later saves compare with stored even if the load
    // could not read it.
    keyState->unread = false;
    keyState->storeFailed = false;
    keyState->stored = apiKey;
    keyState->shown = apiKey;
    co_return Result<void>();
}

}  // namespace quillmora
