/*
 * Builds the status page once and then keeps it up to date by reading everything afresh from the
 * controller on each redraw. The constructor makes the widgets without their words and ends with a
 * first redraw(), which fills in texts, colours and visibility. Controller changes, finished
 * thumbnails, the list filter and the countdown go through scheduleRedraw(), which gathers them
 * into one redraw(), while a language or theme change redraws at once. Upload progress takes a
 * shorter path through redrawProgress(), which touches only the totals and the visible item cards.
 * Button clicks go straight to the controller, and what comes of them is seen when the controller
 * reports a change.
 */
#include "features/status/StatusScreen.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppController.h"
#include "common/Detached.h"
#include "features/status/ItemCard.h"
#include "features/status/StatusTexts.h"
#include "features/status/ThumbnailLoader.h"
#include "l10n/Localizer.h"
#include "ports/FolderPicker.h"
#include "queue/MediaType.h"
#include "ui/ActionButton.h"
#include "ui/Card.h"
#include "ui/CounterChip.h"
#include "ui/FlowLayout.h"
#include "ui/SymbolLabel.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemeNotifier.h"

namespace quillmora {

namespace {

// The style sheet picks headings out by this property, so a heading needs no font or colour of its
// own here.
QLabel* heading(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("heading", true);
    return label;
}

// Takes copies of all it needs and never touches the screen, so the dialog may outlive the page
// that opened it. The shared pointer keeps the picker alive across the wait. The controller is
// held by a QPointer, which turns null if the controller is destroyed meanwhile, and so it is
// tested again after the wait.
QCoro::Task<void> saveChosenFolder(QPointer<AppController> controller, std::shared_ptr<FolderPicker> picker,
                                   QString title) {
    auto picking = picker->pickFolder(FolderPicker::startFolder(controller->settings().watchFolder), title);
    const Result<std::optional<QString>> folder = co_await std::move(picking);
    // A failed dialog changes nothing here, nor does a cancelled one.
    if (!folder || !folder.value() || !controller) {
        co_return;
    }
    // The settings are read after the dialog closes, not before it opens, so a setting changed in
    // the meantime is kept. Only the watch folder differs in the copy.
    AppSettings chosen = controller->settings().copyWith({.watchFolder = *folder.value()});
    auto saving = controller->saveSettings(std::move(chosen));
    co_await std::move(saving);  // a failure shows nowhere else either: the folder stays as it was
}

// Wraps the controller's call in a task without a result, so toggleWatching() can hand it to
// Detached::run() and forget it.
QCoro::Task<void> startWatching(QPointer<AppController> controller) {
    co_await controller->startWatching();  // its outcome shows through the controller's state
}

}  // namespace

// The order of the addWidget() and addLayout() calls is the order on the page, from top to bottom.
// Every card is made here, whether it is needed or not, and redraw() shows or hides it, so no card
// is inserted later except the item cards at the end.
StatusScreen::StatusScreen(AppController& controller, Localizer& localizer,
                           std::shared_ptr<FolderPicker> folderPicker, std::function<void()> openSetup,
                           QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      localizer_(localizer),
      folderPicker_(std::move(folderPicker)),
      openSetup_(std::move(openSetup)),
      redrawTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("statusScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 24);
    layout->setSpacing(12);

    // Notices and problem cards come before the watching card, so that what needs the user's
    // attention stands at the top.
    storageNotice_ = new QLabel(this);
    storageNotice_->setObjectName(QStringLiteral("queueStorageNotice"));
    storageNotice_->setProperty("error", true);
    storageNotice_->setWordWrap(true);
    storageNotice_->setTextFormat(Qt::PlainText);
    layout->addWidget(storageNotice_);

    keychainCard_ = new Card(this);
    keychainCard_->setObjectName(QStringLiteral("keychainCard"));
    keychainText_ = new QLabel(keychainCard_);
    keychainText_->setObjectName(QStringLiteral("keychainText"));
    keychainText_->setProperty("error", true);
    keychainText_->setWordWrap(true);
    keychainText_->setTextFormat(Qt::PlainText);
    keychainRetry_ = new ActionButton(keychainCard_);
    keychainRetry_->setObjectName(QStringLiteral("keychainRetryButton"));
    keychainCard_->body()->addWidget(keychainText_);
    keychainCard_->body()->addWidget(keychainRetry_->centred(keychainCard_));
    layout->addWidget(keychainCard_);

    skippedCard_ = new Card(this);
    skippedCard_->setObjectName(QStringLiteral("skippedFilesCard"));
    skippedText_ = new QLabel(skippedCard_);
    skippedText_->setObjectName(QStringLiteral("skippedFilesText"));
    skippedText_->setWordWrap(true);
    skippedText_->setTextFormat(Qt::PlainText);
    uploadSkippedButton_ = new ActionButton(skippedCard_);
    uploadSkippedButton_->setObjectName(QStringLiteral("uploadSkippedButton"));
    uploadSkippedButton_->setIcon(Symbols::icon(Symbols::kUpload, Qt::white));
    skippedCard_->body()->addWidget(skippedText_);
    skippedCard_->body()->addWidget(uploadSkippedButton_->centred(skippedCard_));
    layout->addWidget(skippedCard_);

    accessCard_ = new Card(this);
    accessCard_->setObjectName(QStringLiteral("accessErrorCard"));
    accessText_ = new QLabel(accessCard_);
    accessText_->setProperty("error", true);
    accessText_->setWordWrap(true);
    // The text can carry a folder path or the controller's own wording. QLabel guesses the format
    // by default and would take something that looks like markup for rich text, so plain text is
    // forced.
    accessText_->setTextFormat(Qt::PlainText);
    chooseFolderButton_ = new ActionButton(accessCard_);
    chooseFolderButton_->setObjectName(QStringLiteral("chooseFolderButton"));
    accessCard_->body()->addWidget(accessText_);
    accessCard_->body()->addWidget(chooseFolderButton_->centred(accessCard_));
    layout->addWidget(accessCard_);

    watchingCard_ = new Card(this);
    watchingCard_->setObjectName(QStringLiteral("watchingCard"));
    auto* watchingRow = new QHBoxLayout();
    watchingSymbol_ = new SymbolLabel(Symbols::kSync, watchingCard_);
    watchingSymbol_->setFont(Symbols::font(32));
    auto* watchingTexts = new QVBoxLayout();
    watchingTitle_ = new QLabel(watchingCard_);
    watchingTitle_->setObjectName(QStringLiteral("watchingTitle"));
    watchingTitle_->setProperty("semibold", true);
    watchingState_ = new QLabel(watchingCard_);
    watchingState_->setObjectName(QStringLiteral("watchingState"));
    watchingDetail_ = new QLabel(watchingCard_);
    watchingDetail_->setObjectName(QStringLiteral("watchingDetail"));
    watchingDetail_->setWordWrap(true);
    // This line shows folder paths and the titles of the link and the album, which may hold angle
    // brackets. As plain text they appear letter for letter.
    watchingDetail_->setTextFormat(Qt::PlainText);
    watchingTexts->addWidget(watchingTitle_);
    watchingTexts->addWidget(watchingState_);
    watchingRow->addWidget(watchingSymbol_);
    watchingRow->addLayout(watchingTexts, 1);
    watchingCard_->body()->addLayout(watchingRow);
    watchingAction_ = new ActionButton(watchingCard_);
    watchingAction_->setObjectName(QStringLiteral("watchingAction"));
    openFolderButton_ = new ActionButton(watchingCard_);
    openFolderButton_->setObjectName(QStringLiteral("openFolderButton"));
    openFolderButton_->setIcon(Symbols::icon(Symbols::kFolder, Qt::white));
    // "Pause" lets the running file finish; beside it while one runs, "Pause now" stops it at once.
    pauseNowButton_ = new QPushButton(watchingCard_);
    pauseNowButton_->setObjectName(QStringLiteral("pauseNowButton"));
    auto* actionsRow = new QHBoxLayout();
    // A stretch on either side keeps the buttons centred, whether one or both of them are visible.
    actionsRow->addStretch();
    actionsRow->addWidget(watchingAction_);
    actionsRow->addWidget(pauseNowButton_);
    actionsRow->addStretch();
    watchingCard_->body()->addLayout(actionsRow);
    // Below the action: why, or where the photos come from.
    auto* whereRow = new QHBoxLayout();
    // The text takes all the spare width, which pushes the folder button to the right edge.
    whereRow->addWidget(watchingDetail_, 1);
    whereRow->addWidget(openFolderButton_);
    watchingCard_->body()->addLayout(whereRow);
    // Photos of kinds the app does not take (camera raw, HEIC) are said, not passed over.
    otherKindsLine_ = new QLabel(watchingCard_);
    otherKindsLine_->setObjectName(QStringLiteral("otherKindsLine"));
    otherKindsLine_->setProperty("hint", true);
    otherKindsLine_->setWordWrap(true);
    otherKindsLine_->setTextFormat(Qt::PlainText);
    watchingCard_->body()->addWidget(otherKindsLine_);
    camerasLine_ = new QLabel(watchingCard_);
    camerasLine_->setObjectName(QStringLiteral("camerasLine"));
    camerasLine_->setProperty("hint", true);
    camerasLine_->setTextFormat(Qt::PlainText);
    watchingCard_->body()->addWidget(camerasLine_);
    layout->addWidget(watchingCard_);

    setupCard_ = new Card(this);
    setupCard_->setObjectName(QStringLiteral("setupCard"));
    setupTitle_ = new QLabel(setupCard_);
    setupTitle_->setProperty("semibold", true);
    setupAction_ = new ActionButton(setupCard_);
    setupAction_->setObjectName(QStringLiteral("setupAction"));
    setupCard_->body()->addWidget(setupTitle_);
    setupCard_->body()->addWidget(setupAction_->centred(setupCard_));
    layout->addWidget(setupCard_);

    countersTitle_ = heading(this);
    layout->addWidget(countersTitle_);
    auto* chipsHolder = new QWidget(this);
    auto* flow = new FlowLayout(chipsHolder);
    // redraw() addresses the chips by index from 0 to 6, so this count and the order used there
    // have to change together. A chip added there but not here would be an access past the end of
    // the list.
    for (int i = 0; i < 7; ++i) {
        auto* chip = new CounterChip(chipsHolder);
        chip->setObjectName(QStringLiteral("counterChip%1").arg(i));
        flow->addWidget(chip);
        chips_ << chip;
    }
    layout->addWidget(chipsHolder);
    queueTotals_ = new QLabel(this);
    queueTotals_->setObjectName(QStringLiteral("queueTotals"));
    queueTotals_->setProperty("hint", true);
    layout->addWidget(queueTotals_);

    retryButton_ = new ActionButton(this);
    retryButton_->setObjectName(QStringLiteral("retryFailedButton"));
    retryButton_->setIcon(Symbols::icon(Symbols::kRefresh, Qt::white));
    // The row around the button is kept as well, because redraw() hides the whole row. Hiding just
    // the button would leave an empty row with its spacing in the page.
    retryRow_ = retryButton_->centred(this);
    layout->addWidget(retryRow_);

    lastUploadsTitle_ = heading(this);
    // The list's filter: only what went wrong, for a look back over a long event.
    problemsOnly_ = new QPushButton(this);
    problemsOnly_->setObjectName(QStringLiteral("problemsOnlyButton"));
    problemsOnly_->setCheckable(true);
    problemsOnly_->setProperty("filterButton", true);
    // The filter has no other memory than the button's checked state. redraw() reads it and asks
    // the controller for the matching list.
    connect(problemsOnly_, &QPushButton::toggled, this, &StatusScreen::scheduleRedraw);
    auto* listHeader = new QHBoxLayout();
    listHeader->addWidget(lastUploadsTitle_, 1);
    listHeader->addWidget(problemsOnly_);
    layout->addLayout(listHeader);
    emptyCard_ = new Card(this);
    emptyCard_->setObjectName(QStringLiteral("noUploadsCard"));
    emptyText_ = new QLabel(emptyCard_);
    emptyCard_->body()->addWidget(emptyText_);
    layout->addWidget(emptyCard_);
    // Starts empty. redraw() adds the item cards here, and the stretch below it takes up the spare
    // height so that the cards above are not pulled apart.
    itemsLayout_ = new QVBoxLayout();
    itemsLayout_->setSpacing(8);
    layout->addLayout(itemsLayout_);
    layout->addStretch();

    connect(chooseFolderButton_, &QPushButton::clicked, this, &StatusScreen::chooseFolder);
    connect(watchingAction_, &QPushButton::clicked, this, &StatusScreen::toggleWatching);
    // Unlike the pause in toggleWatching(), this does not wait for the running file. The click
    // only starts the task, and the buttons change when the controller reports its new state.
    connect(pauseNowButton_, &QPushButton::clicked, this,
            [this] { Detached::run(controller_.pauseNow(), "Pausing now"); });
    connect(openFolderButton_, &QPushButton::clicked, this, [this] {
        // The folder is read at the moment of the click, so a button drawn for an earlier setting
        // still opens the current folder. With no folder set nothing happens, and a folder that
        // the desktop fails to open is reported through message().
        const auto& folder = controller_.settings().watchFolder;
        if (folder && !QDesktopServices::openUrl(QUrl::fromLocalFile(*folder))) {
            Q_EMIT message(
                localizer_.text(MessageKey::folderOpenFailed).arg(QDir::toNativeSeparators(*folder)));
        }
    });
    thumbnails_ = new ThumbnailLoader(this);
    // A picture that has finished loading is not put into its card here. The next redraw() asks
    // the loader for it again, so many pictures arriving together cost one redraw.
    connect(thumbnails_, &ThumbnailLoader::ready, this, &StatusScreen::scheduleRedraw);
    countdownTimer_ = new QTimer(this);
    // Single shot, because the wait differs each time: redraw() works out the time to the next
    // change of the shown second and starts the timer anew.
    countdownTimer_->setSingleShot(true);
    connect(countdownTimer_, &QTimer::timeout, this, &StatusScreen::scheduleRedraw);
    // The function must be set, since calling an empty std::function throws. It goes through a
    // lambda because clicked() carries a checked flag that the function does not take.
    connect(setupAction_, &QPushButton::clicked, this, [this] { openSetup_(); });
    connect(keychainRetry_, &QPushButton::clicked, this,
            [this] { Detached::run(controller_.reloadKey(), "Reading the key again"); });
    connect(uploadSkippedButton_, &QPushButton::clicked, this,
            [this] { Detached::run(controller_.uploadSkippedFiles(), "Uploading skipped files"); });
    connect(retryButton_, &QPushButton::clicked, this,
            [this] { Detached::run(controller_.retryFailedNow(), "Retrying failed uploads"); });

    // Bursts of queue changes come in faster than a screen can show them: one redraw per frame.
    redrawTimer_->setSingleShot(true);
    // 16 ms is about one frame at 60 frames per second, so changes cause at most some 62 redraws a
    // second.
    redrawTimer_->setInterval(16);
    connect(redrawTimer_, &QTimer::timeout, this, &StatusScreen::redraw);
    connect(&controller_, &AppController::changed, this, &StatusScreen::scheduleRedraw);
    // Progress comes often while a file is sent, and a full redraw for each step would be wasted
    // work, so this signal has its own light handler and bypasses the timer.
    connect(&controller_, &AppController::uploadProgressChanged, this, &StatusScreen::redrawProgress);
    connect(&localizer_, &Localizer::changed, this, &StatusScreen::redraw);
    connect(&ThemeNotifier::instance(), &ThemeNotifier::schemeChanged, this, &StatusScreen::redraw);
    // Until this call the labels and buttons have no text and all cards count as shown. It has to
    // come last, as redraw() uses nearly every widget and both timers made above.
    redraw();
}

// A timer that already runs is left alone. Starting it again would push the redraw back by another
// 16 ms with every change, and a steady stream of changes could then hold it off for good.
void StatusScreen::scheduleRedraw() {
    if (!redrawTimer_->isActive()) {
        redrawTimer_->start();
    }
}

// Safe to repeat at any time, since it sets each part from the controller's present state and does
// not depend on what was drawn before. Only the item cards grow in number from one call to the
// next.
void StatusScreen::redraw() {
    // A redraw that is still pending would show the same state again, so it is dropped. This must
    // come before the card loop, which may schedule a new one.
    redrawTimer_->stop();
    ++redraws_;
    const AppLocalizations& l10n = localizer_.l10n();

    const bool storageProblem = controller_.queueStorageProblem().has_value();
    storageNotice_->setVisible(storageProblem);
    if (storageProblem) {
        // The milder message, that the queue file was set aside, is right only if the queue can be
        // stored again now. If storage is still unusable, the message that the queue is not stored
        // wins, even when a file was set aside too.
        storageNotice_->setText(l10n.text(controller_.queueStorageUsable() && controller_.queueFileSetAside()
                                              ? MessageKey::queueSetAsideMessage
                                              : MessageKey::queueNotStoredMessage));
    }
    // The key is missing because the keychain could not be read: say so, and offer another try.
    const bool keyMissing = !controller_.settings().apiKey || controller_.settings().apiKey->isEmpty();
    const bool keychainProblem = controller_.keychainUnreadable() && keyMissing;
    keychainCard_->setVisible(keychainProblem);
    keychainText_->setText(l10n.text(MessageKey::keychainUnreadableMessage));
    keychainRetry_->setText(l10n.text(MessageKey::retryButton));

    const int skipped = controller_.skippedFileCount();
    // With no skipped files the old text stays in the hidden card, where nobody sees it. One file
    // has a sentence of its own, and the number is filled in from two upwards.
    skippedCard_->setVisible(skipped > 0);
    if (skipped > 0) {
        const bool one = skipped == 1;
        skippedText_->setText(one ? l10n.text(MessageKey::skippedFileMessage)
                                  : l10n.text(MessageKey::skippedFilesMessage).arg(skipped));
        uploadSkippedButton_->setText(one ? l10n.text(MessageKey::uploadSkippedFileButton)
                                          : l10n.text(MessageKey::uploadSkippedButton).arg(skipped));
    }

    const std::optional<ControllerProblem>& problem = controller_.problem();
    // This is empty both when there is no problem and when the problem is a refused start, which
    // carries a refusal in place of a failure.
    const std::optional<Failure> lastFailure = problem ? problem->failure() : std::nullopt;
    const bool accessProblem = StatusTexts::isPermissionError(problem);
    accessCard_->setVisible(accessProblem);
    if (accessProblem) {
        accessText_->setText(
            StatusTexts::accessProblemText(problem, controller_.settings().watchFolder, l10n));
    }
    chooseFolderButton_->setText(l10n.text(MessageKey::chooseFolderButton));
    // Another folder is no fix for a subfolder that cannot be read.
    chooseFolderButton_->setVisible(
        !StatusTexts::isSubfolderProblem(lastFailure, controller_.settings().watchFolder));

    // Exactly one of the two cards shows: the watching card once setup is complete, the setup card
    // until then. The watching texts below are worked out in either case.
    const bool complete = controller_.isSetupComplete();
    watchingCard_->setVisible(complete);
    setupCard_->setVisible(!complete);
    const bool watching = controller_.isWatching();
    const UploadCounters counters = controller_.counters();
    const bool problemsOnly = problemsOnly_->isChecked();
    // Both lists pass through recentRows(), which folds replaced versions of a file into the row
    // of the newer one. There can therefore be fewer rows than the controller returned items.
    const QList<StatusTexts::RecentRow> recent =
        StatusTexts::recentRows(problemsOnly ? controller_.recentProblems() : controller_.recentItems());
    const std::optional<UploadQueueItem> lastOutcome = controller_.latestOutcome();
    // Waiting for the network or the service to come back is not failing: it passes by itself.
    const std::optional<AppController::RetryWait> waiting = controller_.retryWait();
    // Only the latest outcome decides. Failed files further back do not turn the card red once a
    // later file has gone through.
    const bool failing = watching && lastOutcome && lastOutcome->status == UploadStatus::Failed && !waiting;
    const bool folderGone = watching && controller_.watchFolderGone();
    // The first match wins: a failure or a missing folder outranks a wait, and a wait outranks
    // plain watching. The same colour goes to the symbol, the title and the state line, so they
    // cannot disagree.
    const QColor stateColour = failing || folderGone ? Theme::failed()
                               : waiting             ? Theme::queued()
                               : watching            ? Theme::watching()
                                                     : Theme::stopped();
    const QString colour = QStringLiteral("color: %1;").arg(stateColour.name());
    Theme::restyle(watchingSymbol_, colour);
    Theme::restyle(watchingTitle_, colour);
    Theme::restyle(watchingState_, colour);
    const QString safe = StatusTexts::safeLine(controller_, l10n);
    // safeLine() returns an empty string when nothing is left and nothing was delivered in this
    // watch. The general title then takes its place, so the card always has a heading.
    watchingTitle_->setText(safe.isEmpty() ? l10n.text(MessageKey::watchingStatusTitle) : safe);
    // A pause lets the running upload finish: it says so until the upload ends.
    const std::optional<QDateTime>& resumesAt = controller_.resumesAt();
    // With a resume time of 14:30 and one file still uploading, the line first says that it is
    // pausing. When the count reaches 0 it changes to paused until 14:30.
    watchingState_->setText(
        !watching && resumesAt && counters.uploading == 0
            ? l10n.text(MessageKey::pausedUntilState).arg(resumesAt->toString(QStringLiteral("HH:mm")))
            : l10n.text(StatusTexts::watchingStateKey(watching, folderGone, failing, counters.uploading > 0,
                                                      waiting.has_value())));
    watchingAction_->setText(l10n.text(watching ? MessageKey::pauseButton : MessageKey::startButton));
    pauseNowButton_->setText(l10n.text(MessageKey::pauseNowButton));
    // This follows the running upload, not the watching state, so the button stays available while
    // an ordinary pause waits for the last file to end.
    pauseNowButton_->setVisible(counters.uploading > 0);
    openFolderButton_->setText(l10n.text(MessageKey::openFolderButton));
    // A button that cannot work is not offered: it needs a folder that is set, has not vanished
    // while watching, and was not the reason for a refused start.
    openFolderButton_->setVisible(controller_.settings().watchFolder.has_value() && !folderGone &&
                                  !(problem && problem->is(StartRefusal::WatchFolderMissing)));

    // One line that says why: a refused start, the failing upload and its next try, or the folder.
    // A countdown is redrawn the moment its shown second changes.
    std::optional<std::chrono::milliseconds> countdown;
    // Gives the wait until a figure rounded up to whole seconds changes. With 4200 ms left the
    // line shows 5. After 200 ms it would stand at exactly 4000, and the 5 ms on top make sure the
    // mark has been passed, so the timer gets 205. Once the time is up it looks again every 1000
    // ms.
    const auto untilNextSecond = [](std::chrono::nanoseconds left) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        return std::chrono::milliseconds(ms > 0 ? ms % 1000 + 5 : 1000);
    };
    QString detail;
    bool detailIsError = false;
    // The branches run from the most pressing reason to the plain folder line, and only the first
    // that fits is shown. A refusal for lack of access is not among them, as isStartRefusal()
    // leaves it to the access card above.
    if (!watching && StatusTexts::isStartRefusal(problem)) {
        detail = StatusTexts::localizedControllerError(problem, l10n);
        detailIsError = true;
    } else if (folderGone) {
        detail = l10n.text(MessageKey::watchFolderMissingMessage) + QStringLiteral(" · ") +
                 StatusTexts::displayPath(controller_.settings().watchFolder.value_or(QString()));
        detailIsError = true;
    } else if (watching && controller_.networkWait() != AppController::NetworkWait::None) {
        // What waits, and why: nothing is failing.
        const AppController::NetworkWait why = controller_.networkWait();
        detail = l10n.text(why == AppController::NetworkWait::CaptivePortal ? MessageKey::captivePortalMessage
                           : why == AppController::NetworkWait::MeteredVideos
                               ? MessageKey::meteredVideosWaitMessage
                               : MessageKey::meteredAllWaitMessage);
    } else if (waiting) {
        // The time left can be below zero when the next try is due but has not begun.
        // retryingLine() then chooses words without a number.
        const auto left = waiting->nextTry - controller_.now();
        detail = StatusTexts::retryingLine(waiting->kind,
                                           std::chrono::ceil<std::chrono::seconds>(left).count(), l10n);
        countdown = untilNextSecond(left);
    } else if (failing) {
        const std::optional<Failure> failure = lastOutcome->failure();
        detail = failure ? StatusTexts::failureText(*failure, l10n) : QString();
        if (lastOutcome->nextRetryAt) {
            const auto left = *lastOutcome->nextRetryAt - controller_.now();
            // Rounded up, so the line does not reach 0 before the time is up, and held at 0 after
            // that.
            const qint64 seconds = std::max<qint64>(0, std::chrono::ceil<std::chrono::seconds>(left).count());
            detail += QStringLiteral(" · ") +
                      (seconds < 120 ? l10n.text(MessageKey::nextTryInSeconds).arg(seconds)
                                     : l10n.text(MessageKey::nextTryInMinutes).arg((seconds + 59) / 60));
            countdown = untilNextSecond(left);
        }
        detailIsError = true;
    } else if (const auto& folder = controller_.settings().watchFolder) {
        // Reached while watching without trouble and also while paused. Without a folder the
        // detail stays empty and its label is hidden further down.
        detail = l10n.text(MessageKey::watchingFolderLine).arg(StatusTexts::displayPath(*folder));
        const AppSettings& settings = controller_.settings();
        // The titles are joined on after arg() has run, so a percent sign followed by a digit in a
        // title is not taken for a placeholder. The album is named only together with its link.
        if (settings.linkTitle) {
            // Where the photos go, as the service names it.
            detail += QStringLiteral(" → ") + *settings.linkTitle +
                      (settings.albumTitle ? QStringLiteral(" / ") + *settings.albumTitle : QString());
        }
    }
    watchingDetail_->setText(detail);
    // A screen reader hears the state with the card, not only its title.
    watchingCard_->setAccessibleName(watchingTitle_->text() + QStringLiteral(": ") + watchingState_->text() +
                                     (detail.isEmpty() ? QString() : QStringLiteral(". ") + detail));
    watchingDetail_->setVisible(!detail.isEmpty());
    watchingDetail_->setProperty("error", detailIsError);
    // Qt does not look at a style sheet's property selectors again when a property changes.
    // Unpolishing and polishing makes it do so, and it has to follow setProperty(), or the line
    // would keep its former colour.
    watchingDetail_->style()->unpolish(watchingDetail_);
    watchingDetail_->style()->polish(watchingDetail_);
    // Each redraw either sets the timer anew or stops it, so no tick is left over from a wait that
    // has ended. Its tick leads to another redraw, which sets the next one.
    if (countdown) {
        countdownTimer_->start(*countdown);
    } else {
        countdownTimer_->stop();
    }
    const int otherKinds = controller_.otherKindCount();
    otherKindsLine_->setVisible(otherKinds > 0);
    // For a single file only its extension is filled in. Otherwise the count goes in first and the
    // joined extensions second, which is the order of the placeholders.
    if (otherKinds > 0) {
        const QString extensions = controller_.otherKindExtensions().join(QStringLiteral(", "));
        otherKindsLine_->setText(
            otherKinds == 1 ? l10n.text(MessageKey::otherKindsOneMessage).arg(extensions)
                            : l10n.text(MessageKey::otherKindsMessage).arg(otherKinds).arg(extensions));
    }
    const CameraReceiver& cameras = controller_.cameraReceiver();
    const bool receiving = cameras.state() == CameraReceiver::State::Listening;
    const bool receiverFailed = cameras.state() == CameraReceiver::State::Failed;
    // The line appears only while the receiver listens or has failed. In its other states there is
    // nothing to tell, and the old text stays hidden.
    camerasLine_->setVisible(receiving || receiverFailed);
    if (receiverFailed) {
        camerasLine_->setText(l10n.text(MessageKey::cameraStatusFailed));
    } else if (receiving) {
        const int connected = cameras.connectedCount();
        camerasLine_->setText(connected == 0   ? l10n.text(MessageKey::cameraStatusOn)
                              : connected == 1 ? l10n.text(MessageKey::cameraStatusOne)
                                               : l10n.text(MessageKey::cameraStatusMany).arg(connected));
    }
    setupTitle_->setText(l10n.text(MessageKey::setupNotCompletedTitle));
    setupAction_->setText(l10n.text(MessageKey::setupTitle));

    countersTitle_->setText(l10n.text(MessageKey::queueCountersTitle));
    // The indexes match the chips made in the constructor. The first four stay visible even at 0,
    // the other three only when they have something to count.
    chips_[0]->setCount(l10n.text(MessageKey::statusQueued), counters.queued);
    chips_[1]->setCount(l10n.text(MessageKey::statusUploading), counters.uploading);
    chips_[2]->setCount(l10n.text(MessageKey::statusDone), counters.done);
    chips_[3]->setCount(l10n.text(MessageKey::statusFailed), counters.failed);
    // Copies found and not sent, apart from what was sent; only once there are any.
    chips_[4]->setCount(l10n.text(MessageKey::statusAlreadyUploaded), counters.alreadyUploaded);
    chips_[4]->setVisible(counters.alreadyUploaded > 0);
    chips_[5]->setCount(l10n.text(MessageKey::statusNotPicked), counters.notPicked);
    chips_[5]->setVisible(counters.notPicked > 0);
    chips_[6]->setCount(l10n.text(MessageKey::statusNotSent), counters.notSent);
    chips_[6]->setVisible(counters.notSent > 0);
    showTotals();

    retryRow_->setVisible(controller_.hasFailedUploads());
    retryButton_->setText(l10n.text(MessageKey::retryFailedButton));

    lastUploadsTitle_->setText(l10n.text(MessageKey::lastUploadsTitle));
    // The card for an empty list needs two texts, since no problems is good news and no uploads
    // yet just means that nothing has happened.
    emptyCard_->setVisible(recent.isEmpty());
    emptyText_->setText(
        l10n.text(problemsOnly ? MessageKey::noProblemsMessage : MessageKey::noUploadsYetMessage));
    problemsOnly_->setText(l10n.text(MessageKey::problemsOnlyButton));
    const std::optional<UploadProgress> progress = controller_.currentUpload();
    // Cards are made as the list first needs them and reused from then on; a few per frame, as making
    // all twenty at once holds the window some 20 ms.
    for (int made = 0; itemCards_.size() < recent.size() && made < kCardsMadePerRedraw; ++made) {
        auto* card = new ItemCard(this);
        // Connected once per card, at its making, because the card is reused for other items
        // later. The item id therefore comes with the signal and must not be captured here.
        connect(card, &ItemCard::actionRequested, this,
                [this](const QString& itemId, ItemCard::Action action) {
                    switch (action) {
                        case ItemCard::Action::SendOriginal:
                            Detached::run(controller_.sendOriginal(itemId), "Sending a photo's original");
                            return;
                        case ItemCard::Action::DontSend:
                            controller_.dontSend(itemId);
                            return;
                        case ItemCard::Action::SendAnyway:
                            Detached::run(controller_.sendAnyway(itemId), "Sending a file taken back");
                            return;
                    }
                });
        itemsLayout_->addWidget(card);
        itemCards_ << card;
    }
    // More rows are waiting for a card. This ends by itself, as every pass adds at least one card
    // while some are missing.
    if (itemCards_.size() < recent.size()) {
        scheduleRedraw();
    }
    // Card i shows row i, whichever item that is now, so a new upload shifts the contents and not
    // the widgets. Spare cards are hidden and kept.
    for (int i = 0; i < itemCards_.size(); ++i) {
        ItemCard* card = itemCards_[i];
        if (i < recent.size()) {
            const UploadQueueItem& item = recent[i].item;
            card->showItem(item, l10n, recent[i].beingWritten);
            // The device pixel ratio goes along so that the picture can be made sharp for the
            // screen the window is on.
            card->showThumbnail(thumbnails_->thumbnail(item, devicePixelRatioF()),
                                mediaTypeForFileName(item.fileName) == MediaType::Video);
            // Every card gets the same progress. The call names no item, so it has to come after
            // showItem(), which tells the card what it stands for.
            card->showProgress(progress, l10n);
            card->show();
        } else {
            card->hide();
        }
    }
}

void StatusScreen::showTotals() {
    const UploadCounters counters = controller_.counters();
    // Failed files are left out here, while safeLine() counts them: with 3 queued, 1 uploading and
    // 2 failed, this line speaks of 4 files and the headline of 6.
    const int files = counters.queued + counters.uploading;
    queueTotals_->setVisible(files > 0);
    if (files == 0) {
        return;
    }
    const AppLocalizations& l10n = localizer_.l10n();
    const std::optional<UploadProgress> progress = controller_.currentUpload();
    // What the running upload has sent is taken off the controller's total. With 10 MB left and 4
    // MB of the current file sent, 6 MB are shown. The lower bound of 0 keeps a negative size off
    // the screen if more was sent than the total accounts for.
    const qint64 left = std::max<qint64>(0, controller_.bytesLeft() - (progress ? progress->sentBytes : 0));
    queueTotals_->setText(l10n.text(files == 1 ? MessageKey::queueTotalsOneLine : MessageKey::queueTotalsLine)
                              .arg(files)
                              .arg(StatusTexts::dataSize(static_cast<double>(left), l10n.languageCode())));
}

void StatusScreen::redrawProgress() {
    showTotals();
    const std::optional<UploadProgress> progress = controller_.currentUpload();
    // isVisible() is false for spare cards and also while the whole page is hidden, so no work is
    // done then. as_const() keeps the loop from detaching the shared list.
    for (ItemCard* card : std::as_const(itemCards_)) {
        if (card->isVisible()) {
            card->showProgress(progress, localizer_.l10n());
        }
    }
}

void StatusScreen::chooseFolder() {
    // Only the controller, the picker and the finished title are handed over, not the screen
    // itself, so the page can be closed while the dialog is open.
    Detached::run(
        saveChosenFolder(&controller_, folderPicker_, localizer_.text(MessageKey::chooseFolderDialogTitle)),
        "Choosing the watch folder");
}

void StatusScreen::toggleWatching() {
    // Goes by the controller's state at the click and not by the button's label, which can lag
    // behind by a frame.
    if (controller_.isWatching()) {
        Detached::run(controller_.pauseWatching(), "Pausing");
    } else {
        Detached::run(startWatching(&controller_), "Starting");
    }
}

}  // namespace quillmora
