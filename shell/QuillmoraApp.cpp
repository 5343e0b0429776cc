/*
 * Creates the objects the whole app shares, hands them to the pages through one PageContext, and
 * decides what closing does: stay in the tray, ask, or quit. The pages and the tray work on the
 * controller and localizer, so those two are built before them and outlive them. Both closing
 * decisions are taken from the controller's current state.
 */
#include "shell/QuillmoraApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "app/AppController.h"
#include "app/TargetSwitch.h"
#include "l10n/Localizer.h"
#include "shell/HomeScreen.h"
#include "shell/TrayPresence.h"
#include "ui/Navigator.h"
#include "ui/ReturnPressesButtons.h"
#include "ui/TransientMessage.h"

namespace quillmora {

namespace {

// Given services are kept, except that a null preferences or credential store is filled from the
// registry. A caller passing only preferences gets the registry's credential store but none of the
// four paths below.
AppControllerServices servicesFrom(const PlatformRegistry& registry,
                                   std::optional<AppControllerServices> given) {
    AppControllerServices services = given.value_or(AppControllerServices{});
    if (!given) {
        // The app's own queue file; tests that pass their services choose their own (or none).
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // AppDataLocation depends on the organization and application names, so they must be set
        // before the root is created.
        services.queueDatabasePath = data + QStringLiteral("/upload-queue.sqlite");
        services.activityLogPath = data + QStringLiteral("/activity.log");
        services.watchRecordPath = data + QStringLiteral("/watch-record");
        services.cameraIdentityPath = data + QStringLiteral("/camera-receiver.pem");
    }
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
      home_(nullptr),
      tray_(nullptr) {
    setObjectName(QStringLiteral("appRoot"));
    setAttribute(Qt::WA_StyledBackground);
    // Installed on the application object, so it sees events for widgets outside this tree too,
    // such as dialogs.
    qApp->installEventFilter(new ReturnPressesButtons(this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator_);
    message_ = new TransientMessage(this);
    PageContext context{*controller_,
                        *localizer_,
                        *navigator_,
                        registry.folderPicker(),
                        [this](const QString& text) { showMessage(text); },
                        registry.sessionAutostart()};
    // message_ must exist by now: this constructor starts the loading, and showMessage, reachable
    // through the context, uses message_ without a null test.
    home_ = new HomeScreen(context, navigator_);
    navigator_->push(home_);
    tray_ = new TrayPresence(*controller_, *localizer_, this);
}

QuillmoraApp::~QuillmoraApp() {
    // Pages and the tray borrow the controller: they go first.
    delete tray_;
    // home_ goes too, as the navigator's child. A deleted child leaves its parent's list, so the
    // base destructor does not delete it again; that destructor still deletes the controller and
    // localizer.
    delete navigator_;
    controller_->dispose();
}

void QuillmoraApp::setLocale(const QString& languageCode) {
    localizer_->setLocale(languageCode);
}

bool QuillmoraApp::hideToTray() {
    if (!tray_->available() || !controller_->isWatching()) {
        return false;
    }
    if (!toldAboutTray_) {
        toldAboutTray_ = true;
        // "Still uploading" only when something is: otherwise the app just goes on watching.
        const UploadCounters counters = controller_->counters();
        // With 0 queued and 1 uploading the sum is 1 and the title says still running; with 0 and
        // 0 it says still watching.
        const bool uploading = counters.queued + counters.uploading > 0;
        tray_->notify(localizer_->text(uploading ? MessageKey::trayStillRunningTitle
                                                 : MessageKey::trayStillWatchingTitle),
                      localizer_->text(MessageKey::trayStillRunningMessage));
    }
    return true;
}

bool QuillmoraApp::confirmQuit() {
    // Unsaved setup changes ask first, as leaving their page does.
    if (!navigator_->mayLeaveAll()) {
        return false;
    }
    // Zero outstanding files is not enough to quit silently: queue changes that would be lost also
    // bring up the question.
    if (controller_->filesNotThereYet() == 0 && !controller_->queueChangesWouldBeLost()) {
        return true;
    }
    const Localizer& l = *localizer_;
    // Truthful about what the next launch does: only a start at launch resumes by itself.
    const bool resumesAtStart = controller_->settings().startWatchingAtLaunch;
    const auto describe = [this, &l, resumesAtStart]() -> QString {
        if (controller_->queueChangesWouldBeLost()) {
            return l.text(MessageKey::quitLosesQueueText);
        }
        // Failed ones that wait for a retry count too: they are not at the service either.
        const int files = controller_->filesNotThereYet();
        // Only the plural text takes the number, and 0 counts as plural: 3 files without a start
        // at launch give quitConfirmTextPaused with 3 filled in.
        const QString count = files == 1 ? l.text(resumesAtStart ? MessageKey::quitConfirmTextOne
                                                                 : MessageKey::quitConfirmTextPausedOne)
                                         : l.text(resumesAtStart ? MessageKey::quitConfirmText
                                                                 : MessageKey::quitConfirmTextPaused)
                                               .arg(files);
        const std::optional<UploadDestination> to = TargetSwitch::destinationOf(controller_->settings());
        if (!to) {
            return count;
        }
        // The name is filled into its own sentence after the count is done, so a "%1" inside a
        // name is not replaced by the number.
        return count + QLatin1Char(' ') +
               l.text(files == 1 ? MessageKey::quitGoesToOne : MessageKey::quitGoesTo).arg(to->shownName());
    };
    QMessageBox box(QMessageBox::Question, l.text(MessageKey::quitConfirmTitle), describe(),
                    QMessageBox::NoButton, this);
    // The count follows the uploads that end while the question is open.
    const QMetaObject::Connection live =
        connect(controller_, &AppController::changed, &box, [&box, describe] { box.setText(describe()); });
    box.setObjectName(QStringLiteral("quitConfirmation"));
    // Keeps a destination name containing markup from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    QPushButton* quit = box.addButton(l.text(MessageKey::quitButton), QMessageBox::AcceptRole);
    quit->setObjectName(QStringLiteral("quitAnywayButton"));
    QPushButton* keep = box.addButton(l.text(MessageKey::keepRunningButton), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keepRunningButton"));
    box.setDefaultButton(keep);
    box.exec();
    disconnect(live);
    // Escape or closing the box does not click quit, so both count as keeping the app running.
    return box.clickedButton() == quit;
}

void QuillmoraApp::showMessage(const QString& text) {
    message_->showMessage(text);
}

}  // namespace quillmora
