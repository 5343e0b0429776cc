// Stores settings through the app's real adapters (QSettings and the keychain), as the setup screen
// would: seed_settings [--start-at-launch] WATCH_FOLDER API_KEY LINK_ID [ALBUM_ID [LANGUAGE]]
#include <QCoreApplication>
#include <cstdio>

#include "host/HostIdentity.h"
#include "host/QSettingsPreferencesStore.h"
#include "host/QtKeychainCredentialStore.h"
#include "settings/SettingsRepository.h"
#include "support/TaskResult.h"

using namespace quillmora;

// Exits with 2 on too few arguments, 1 if the settings or the key were not stored, and 0 once both
// are in place, so a calling script can tell these apart.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Set before the stores are made, because a QSettings built without names takes them from the
    // application.
    QCoreApplication::setOrganizationName(host::kOrganization);
    QCoreApplication::setOrganizationDomain(host::kOrganizationDomain);
    QCoreApplication::setApplicationName(host::kApplication);
    QStringList args = app.arguments();
    // Taken out wherever it stands, so the positions used below hold with or without it.
    const bool startAtLaunch = args.removeAll(QStringLiteral("--start-at-launch")) > 0;
    // The program's own name counts too: 4 means that name and the three required values.
    if (args.size() < 4) {
        std::fprintf(
            stderr,
            "usage: seed_settings [--start-at-launch] WATCH_FOLDER API_KEY LINK_ID [ALBUM_ID [LANGUAGE]]\n");
        return 2;
    }
    AppSettings settings;
    settings.startWatchingAtLaunch = startAtLaunch;
    settings.watchFolder = args[1];
    settings.apiKey = args[2];
    settings.linkId = args[3];
    if (args.size() > 4) {
        settings.albumId = args[4];
    }
    if (args.size() > 5) {
        settings.languageCode = args[5];
    }
    auto credentials = std::make_shared<QtKeychainCredentialStore>(host::kKeychainService);
    SettingsRepository repository(std::make_shared<QSettingsPreferencesStore>(), credentials);
    const auto saved = test::outcome(repository.save(settings));
    if (!saved) {
        std::fprintf(stderr, "saving failed: %s\n", qPrintable(saved.failure().detail));
        return 1;
    }
    // The key must really be in the keychain: save() forgives a failing keychain.
    const auto key = test::outcome(credentials->read(QStringLiteral("quillmora_api_key_v1")));
    if (!key || key.value().value_or(QString()) != *settings.apiKey) {
        std::fprintf(stderr, "the key did not reach the keychain\n");
        return 1;
    }
    return 0;
}
