/*
 * Runs the whole app for a test over in-memory stores and fake platform services. store() puts
 * settings straight into the fakes, start() hands the same shared fakes to a new app and shows its
 * window, and startAndWait() also runs the event loop until the controller reports itself
 * initialised. As the fakes are shared, a test can inspect or change them while the app runs.
 */
#include "support/AppFixture.h"

#include <QStackedWidget>
#include <QTest>

#include "shell/HomeScreen.h"
#include "support/TaskResult.h"

namespace quillmora::test {

AppFixture::AppFixture(QStringList systemLanguages, std::optional<QUrl> serviceUrl)
    : languages_(std::move(systemLanguages)), serviceUrl_(std::move(serviceUrl)) {}

AppFixture::~AppFixture() = default;

void AppFixture::store(const AppSettings& settings) {
    // An unset optional is stored as empty text, so the key exists and readText() gives "" and not
    // nullopt.
    preferences->values.insert(QStringLiteral("watch_folder"), settings.watchFolder.value_or(QString()));
    // Switches go in as real bools, since readBool() gives nullopt for a value of another type.
    preferences->values.insert(QStringLiteral("include_subfolders"), settings.includeSubfolders);
    preferences->values.insert(QStringLiteral("include_photos"), settings.includePhotos);
    preferences->values.insert(QStringLiteral("include_videos"), settings.includeVideos);
    preferences->values.insert(QStringLiteral("link_id"), settings.linkId.value_or(QString()));
    preferences->values.insert(QStringLiteral("album_id"), settings.albumId.value_or(QString()));
    preferences->values.insert(QStringLiteral("language_code"), settings.languageCode.value_or(QString()));
    preferences->values.insert(QStringLiteral("link_title"), settings.linkTitle.value_or(QString()));
    preferences->values.insert(QStringLiteral("album_title"), settings.albumTitle.value_or(QString()));
    preferences->values.insert(QStringLiteral("start_watching_at_launch"), settings.startWatchingAtLaunch);
    preferences->values.insert(QStringLiteral("photos_first"), settings.photosFirst);
    // Numbers are kept as text, because the store reads back only text and bools: a limit of 20
    // becomes "20".
    preferences->values.insert(QStringLiteral("upload_limit_mbit"),
                               QString::number(settings.uploadLimitMbitPerSecond));
    preferences->values.insert(QStringLiteral("parallel_uploads"), QString::number(settings.parallelUploads));
    preferences->values.insert(QStringLiteral("upload_size"), AppSettings::code(settings.uploadSize));
    preferences->values.insert(QStringLiteral("min_rating"), QString::number(settings.minRating));
    preferences->values.insert(QStringLiteral("hold_seconds"), QString::number(settings.holdSeconds));
    preferences->values.insert(QStringLiteral("metered_policy"), AppSettings::code(settings.meteredPolicy));
    preferences->values.insert(QStringLiteral("camera_receiver_enabled"), settings.cameras.enabled);
    preferences->values.insert(QStringLiteral("camera_receiver_port"),
                               QString::number(settings.cameras.port));
    preferences->values.insert(QStringLiteral("camera_receiver_address"), settings.cameras.address);
    preferences->values.insert(QStringLiteral("camera_receiver_users"),
                               settings.cameras.users.join(QLatin1Char(',')));
    // The key belongs in the credential store, not among the preferences. Without one nothing is
    // inserted or removed, so an entry from an earlier call stays.
    if (settings.apiKey) {
        credentials->entries.insert(QStringLiteral("quillmora_api_key_v1"), *settings.apiKey);
    }
}

void AppFixture::start() {
    PlatformRegistry registry;
    registry.registerFolderPicker(picker);
    registry.registerSessionAutostart(autostart);
    AppControllerServices services;
    services.preferences = preferences;
    services.credentials = credentials;
    services.activityLogPath = data.filePath(QStringLiteral("activity.log"));
    // Without a service address the app gets a loopback port where normally nothing listens, so
    // its requests fail instead of reaching a real service.
    services.apiBaseUrl = serviceUrl_.value_or(QUrl(QStringLiteral("http://127.0.0.1:1")));
    // On a second start() the new app is built before the assignment destroys the old one.
    app = std::make_unique<QuillmoraApp>(registry, nullptr, services, languages_);
    app->resize(900, 700);
    app->show();
}

// Returns as soon as initialisation is done, or false after 5 seconds.
bool AppFixture::startAndWait() {
    start();
    return QTest::qWaitFor([&] { return app->controller().initialized(); }, 5000);
}

}  // namespace quillmora::test
