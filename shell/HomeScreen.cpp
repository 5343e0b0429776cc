/*
 * Builds the home screen as a stack of three pages (progress indicator, failure text with retry,
 * real frame) and switches between them as the controller loads. The constructor builds the
 * widgets first, then connects signals, sets the texts and starts loading. Loading runs in a
 * coroutine that reports back through two callbacks, while the controller's settingsLoaded signal
 * can bring up the frame earlier. Scheme and language changes only recolour or relabel widgets
 * that already exist.
 */
#include "shell/HomeScreen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppController.h"
#include "features/activity/ActivityPage.h"
#include "features/settings/SettingsPage.h"
#include "features/status/StatusScreen.h"
#include "l10n/Localizer.h"
#include "ui/ActionButton.h"
#include "ui/AppBar.h"
#include "ui/Drawer.h"
#include "ui/Navigator.h"
#include "ui/PageScroll.h"
#include "ui/ProgressIndicator.h"
#include "ui/SymbolLabel.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemeNotifier.h"

namespace quillmora {

namespace {
Q_LOGGING_CATEGORY(lcShell, "quillmora.shell")
}  // namespace

namespace {

const QString kTitle = QStringLiteral("QuillMora Folder Uploader");

// Calls exactly one of the two callbacks once initialization ends, or neither if the home screen
// has been destroyed by then. As a coroutine it keeps its own copies of the arguments, so
// temporary callbacks survive the wait. The controller is dereferenced at once without a null
// test, so the caller must pass a live one.
QCoro::Task<void> initializeThen(QPointer<AppController> controller, QPointer<HomeScreen> home,
                                 std::function<void()> done, std::function<void()> failed) {
    auto initializing = controller->initialize();
    const Result<void> initialized = co_await std::move(initializing);
    const bool ok = bool(initialized);
    if (!ok) {
        // Logged before the check below, so a failure is recorded even when the screen has gone.
        qCWarning(lcShell, "Loading the settings failed: %s", qPrintable(initialized.failure().detail));
    }
    if (!home) {
        co_return;  // the shell is gone: nothing to show
    }
    ok ? done() : failed();
}

}  // namespace

HomeScreen::HomeScreen(PageContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), states_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("homeScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(states_);

    loading_ = new QWidget(states_);
    loading_->setObjectName(QStringLiteral("startupProgress"));
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addStretch();
    loadingLayout->addWidget(Theme::onSurface(new ProgressIndicator(40, Theme::onSurface(), loading_)), 0,
                             Qt::AlignCenter);
    loadingLayout->addStretch();
    states_->addWidget(loading_);

    failed_ = new QWidget(states_);
    failed_->setObjectName(QStringLiteral("startupFailed"));
    auto* failedLayout = new QVBoxLayout(failed_);
    failedText_ = new QLabel(failed_);
    failedText_->setProperty("error", true);
    failedText_->setAlignment(Qt::AlignCenter);
    auto* retry = new ActionButton(failed_);
    retry->setObjectName(QStringLiteral("retryStartupButton"));
    retryButton_ = retry;
    failedLayout->addStretch();
    failedLayout->addWidget(failedText_);
    failedLayout->addWidget(retry->centred(failed_));
    failedLayout->addStretch();
    states_->addWidget(failed_);

    frame_ = new QWidget(states_);
    frame_->setObjectName(QStringLiteral("homeFrame"));
    auto* frameLayout = new QVBoxLayout(frame_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    appBar_ = new AppBar(AppBar::Leading::Menu, frame_);
    appBar_->setTitle(kTitle);
    frameLayout->addWidget(appBar_);
    QScrollArea* scroll = PageScroll::create(frame_);
    auto* holder = new QWidget(scroll);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    statusScreen_ = new StatusScreen(
        context_.controller, context_.localizer, context_.folderPicker,
        [this] { SettingsPage::openSetup(context_); }, holder);
    // In a holder 1000 wide the screen gets 800 and the two stretches share the other 200. In a
    // narrower one its factor of 100 against their 0 gives it the full width.
    statusScreen_->setMaximumWidth(800);
    connect(statusScreen_, &StatusScreen::message, this,
            [this](const QString& text) { context_.showMessage(text); });
    centre->addStretch();
    centre->addWidget(statusScreen_, 100, Qt::AlignTop);
    centre->addStretch();
    scroll->setWidget(holder);
    frameLayout->addWidget(scroll, 1);
    states_->addWidget(frame_);

    drawer_ = new Drawer(frame_);
    auto* icon = new SymbolLabel(drawer_->panel());
    icon->setObjectName(QStringLiteral("drawerIcon"));
    const QImage image = Theme::png(QStringLiteral(":/ui/app_icon.png"));  // scaled at build time
    if (image.isNull()) {
        icon->setFont(Symbols::font(48));
        icon->setText(QString(QChar(Symbols::kCamera)));
    } else {
        icon->setPixmap(QPixmap::fromImage(image));
    }
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(kTitle, drawer_->panel());
    title->setProperty("semibold", true);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    divider_ = new QFrame(drawer_->panel());
    divider_->setFrameShape(QFrame::HLine);
    settingsEntry_ = new QPushButton(drawer_->panel());
    settingsEntry_->setObjectName(QStringLiteral("drawerSettingsEntry"));
    drawer_->panelLayout()->addWidget(icon);
    drawer_->panelLayout()->addWidget(title);
    drawer_->panelLayout()->addWidget(divider_);
    drawer_->panelLayout()->addWidget(settingsEntry_);
    logEntry_ = new QPushButton(drawer_->panel());
    logEntry_->setObjectName(QStringLiteral("drawerLogEntry"));
    // Settled once here: nothing later in this class shows the entry again if the controller has
    // no log path now.
    logEntry_->setVisible(context_.controller.activityLogPath().has_value());
    drawer_->panelLayout()->addWidget(logEntry_);
    drawer_->panelLayout()->addStretch();
    // Dereferences the divider and both entries, so all three must have been created by now.
    colourDrawer();
    connect(&ThemeNotifier::instance(), &ThemeNotifier::schemeChanged, this, &HomeScreen::colourDrawer);

    connect(appBar_, &AppBar::leadingTriggered, drawer_, &Drawer::open);
    connect(settingsEntry_, &QPushButton::clicked, this, [this] {
        drawer_->close();
        openSettings();
    });
    connect(logEntry_, &QPushButton::clicked, this, [this] {
        drawer_->close();
        showActivityLog();
    });
    connect(retry, &QPushButton::clicked, this, &HomeScreen::startInitialize);
    // The screen comes with the settings; a long stored queue fills it in after.
    connect(&context_.controller, &AppController::settingsLoaded, this, &HomeScreen::onInitialized);
    connect(&context_.localizer, &Localizer::changed, this, &HomeScreen::retranslate);
    retranslate();
    // Must stay last: a QCoro task runs at once up to its first suspension, so a result can arrive
    // before this constructor returns and needs the pages and connections in place.
    startInitialize();
}

void HomeScreen::openSettings() {
    context_.navigator.push(new SettingsPage(context_));
}

void HomeScreen::exportList() {
    ActivityPage::exportList(context_, this);
}

void HomeScreen::startInitialize() {
    states_->setCurrentWidget(loading_);
    // The callbacks use self untested because initializeThen calls them only after finding this
    // same screen alive. Dropping the returned task does not stop a QCoro coroutine.
    QPointer<HomeScreen> self(this);
    initializeThen(
        &context_.controller, self, [self] { self->onInitialized(); },
        [self] { self->onInitializeFailed(); });
}

// Reached both from settingsLoaded and from the end of a successful initialize. Within one attempt
// the first call shows the frame and applies the stored language; a later one finds the frame
// current and only redraws, so the language is not set twice.
void HomeScreen::onInitialized() {
    if (states_->currentWidget() == frame_) {
        statusScreen_->redraw();
        return;
    }
    states_->setCurrentWidget(frame_);
    const QString stored = context_.controller.settings().languageCode.value_or(QString());
    // With no stored code the localizer keeps the language it already has.
    if (!stored.isEmpty()) {
        context_.localizer.setLocale(stored);
    }
    statusScreen_->redraw();
}

// Replaces whatever page is current, even the frame if settingsLoaded had already shown it.
void HomeScreen::onInitializeFailed() {
    states_->setCurrentWidget(failed_);
}

void HomeScreen::colourDrawer() {
    divider_->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(Theme::isDark() ? QStringLiteral("#3A3A3A") : QStringLiteral("#E0E0E0")));
    // The colour is fixed when an icon is made, so a new scheme needs new icons.
    settingsEntry_->setIcon(Symbols::icon(Symbols::kSettings, Theme::onSurface()));
    logEntry_->setIcon(Symbols::icon(Symbols::kDescription, Theme::onSurface()));
}

void HomeScreen::showActivityLog() {
    context_.navigator.push(new ActivityPage(context_));
}

void HomeScreen::retranslate() {
    const Localizer& l = context_.localizer;
    appBar_->setLeadingLabel(l.text(MessageKey::openMenuLabel));
    settingsEntry_->setText(l.text(MessageKey::settingsTitle));
    logEntry_->setText(l.text(MessageKey::showLogEntry));
    failedText_->setText(l.text(MessageKey::loadSettingsFailedMessage));
    retryButton_->setText(l.text(MessageKey::retryButton));
}

}  // namespace quillmora
