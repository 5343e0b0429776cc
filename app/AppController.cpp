#include "app/AppController.h"

#include <QPointer>

namespace quillmora {

namespace {

bool hasText(const std::optional<QString>& value) {
    return value && !value->trimmed().isEmpty();
}

}  // namespace

AppController::AppController(AppControllerServices services, QObject* parent)
    : QObject(parent), settingsRepository_(std::move(services.preferences), std::move(services.credentials)) {}

AppController::~AppController() = default;

bool AppController::isSetupComplete() const {
    return hasText(settings_.watchFolder) && hasText(settings_.apiKey) && hasText(settings_.linkId);
}

QCoro::Task<void> AppController::initialize() {
    QPointer<AppController> self(this);
    AppSettings loaded = co_await settingsRepository_.load();
    if (!self) {
        co_return;
    }
    settings_ = std::move(loaded);
    initialized_ = true;
    Q_EMIT changed();
}

QCoro::Task<void> AppController::saveSettings(AppSettings settings) {
    QPointer<AppController> self(this);
    settings_ = settings;
    co_await settingsRepository_.save(std::move(settings));
    if (!self) {
        co_return;
    }
    lastError_.reset();
    Q_EMIT changed();
}

}  // namespace quillmora
