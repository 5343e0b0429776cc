#include "app/QuillmoraApp.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <exception>

#include "app/AppController.h"

namespace quillmora {

namespace {

QCoro::Task<void> initializeThen(QPointer<AppController> controller, std::function<void()> done) {
    try {
        co_await controller->initialize();
        done();
    } catch (const std::exception& error) {
        qWarning() << "Loading the settings failed:" << error.what();
    }
}

AppControllerServices servicesFrom(const PlatformRegistry& registry) {
    AppControllerServices services;
    services.preferences = registry.preferencesStore();
    services.credentials = registry.credentialStore();
    return services;
}

}  // namespace

QuillmoraApp::QuillmoraApp(const PlatformRegistry& registry, QWidget* parent)
    : QWidget(parent),
      controller_(new AppController(servicesFrom(registry), this)),
      stack_(new QStackedLayout(this)),
      home_(new QLabel(QStringLiteral("QuillMora Folder Uploader"), this)) {
    auto* progress = new QProgressBar(this);
    progress->setRange(0, 0);
    progress->setObjectName(QStringLiteral("startupProgress"));
    stack_->addWidget(progress);
    home_->setObjectName(QStringLiteral("homeShell"));
    stack_->addWidget(home_);
    startInitialize();
}

QuillmoraApp::~QuillmoraApp() = default;

void QuillmoraApp::startInitialize() {
    QPointer<QuillmoraApp> self(this);
    initializeThen(controller_, [self] {
        if (self) {
            self->stack_->setCurrentWidget(self->home_);
        }
    });
}

}  // namespace quillmora
