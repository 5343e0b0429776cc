#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "settings/AppSettings.h"
#include "settings/SettingsRepository.h"

namespace quillmora {

class PreferencesStore;
class CredentialStore;

// What the controller needs from outside; the host's adapters in the app, fakes in tests.
struct AppControllerServices {
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<CredentialStore> credentials;
};

// The hub of the app: holds the settings and the app-wide status and tells its listeners (through
// changed()) whenever something they show may have changed. UI thread only.
class AppController : public QObject {
    Q_OBJECT

public:
    explicit AppController(AppControllerServices services, QObject* parent = nullptr);
    ~AppController() override;

    const AppSettings& settings() const { return settings_; }
    bool initialized() const { return initialized_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    bool isSetupComplete() const;

    // Loads the stored settings. On failure nothing changes, nobody is notified and the error propagates.
    QCoro::Task<void> initialize();
    // Makes the record current at once, then stores it; notifies only when storing succeeded.
    QCoro::Task<void> saveSettings(AppSettings settings);

Q_SIGNALS:
    void changed();

private:
    SettingsRepository settingsRepository_;
    bool initialized_ = false;
    AppSettings settings_ = AppSettings::defaults();
    std::optional<QString> lastError_;
};

}  // namespace quillmora
