/*
 * Assembles the root widget: it fills in missing services from the platform registry, creates the
 * localizer, controller and navigator, and passes them to the home page in a PageContext. Locale
 * changes and messages are then forwarded to these objects. The order of construction and teardown
 * matters, because pages use what is built here.
 */
#include "app/QuillmoraApp.h"

#include <QVBoxLayout>

#include "app/HomeScreen.h"
#include "l10n/Localizer.h"
#include "ui/Navigator.h"
#include "ui/TransientMessage.h"

namespace quillmora {

namespace {

AppControllerServices servicesFrom(const PlatformRegistry& registry,
                                   std::optional<AppControllerServices> given) {
    // A service passed in wins; the registry is asked only for a store that was left empty.
    AppControllerServices services = given.value_or(AppControllerServices{});
    if (!services.preferences) {
        services.preferences = registry.preferencesStore();
    }
    if (!services.credentials) {
        services.credentials = registry.credentialStore();
    }
    return services;
}

}  // namespace

QuillmoraApp::QuillmoraApp(const PlatformRegistry& registry, QWidget* parent,
                           std::optional<AppControllerServices> services,
                           std::optional<QStringList> preferredLanguages)
    : QWidget(parent),
      localizer_(new Localizer(std::move(preferredLanguages), this)),
      controller_(new AppController(servicesFrom(registry, std::move(services)), this)),
      navigator_(new Navigator(this)),
      message_(nullptr),
      home_(nullptr) {
    setObjectName(QStringLiteral("appRoot"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator_);
    // Left out of the layout and created after navigator_, so by default it stacks above the
    // pages.
    message_ = new TransientMessage(this);
    // Built after message_, which the callback dereferences as soon as a page reports something.
    PageContext context{*controller_, *localizer_, *navigator_, registry.folderPicker(),
                        [this](const QString& text) { showMessage(text); }};
    home_ = new HomeScreen(context, navigator_);
    navigator_->push(home_);
}

QuillmoraApp::~QuillmoraApp() {
    // Pages borrow the controller: they go first.
    delete navigator_;
    // Deleting navigator_ also took it out of this widget's children, so the QWidget destructor
    // does not delete it again.
    controller_->dispose();
}

void QuillmoraApp::setLocale(const QString& languageCode) {
    localizer_->setLocale(languageCode);
}

void QuillmoraApp::showMessage(const QString& text) {
    message_->showMessage(text);
}

}  // namespace quillmora
