/*
 * Keeps a tray icon, its tooltip and its menu in step with an AppController, and sends notes about
 * how uploads are going. The controller's change signal starts a short timer; its timeout, like a
 * change of language or colour scheme, leads to refresh(), which first decides what to tell and
 * then sets texts and icon from the controller's current state. What was already told is kept in
 * members (counts, ids, the last problem), so refresh() can run often without repeating a note.
 * The menu exists from construction on, the icon from the first setAvailable(true). Menu clicks go
 * to the controller as detached coroutines or out as signals.
 */
#include "shell/TrayPresence.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/AppController.h"
#include "app/TargetSwitch.h"
#include "common/Detached.h"
#include "features/status/StatusTexts.h"
#include "l10n/Localizer.h"
#include "ports/DesktopNotifier.h"
#include "ui/Theme.h"
#include "ui/ThemeNotifier.h"

namespace quillmora {

namespace {

// Gives Detached::run a task without a result, by awaiting startWatching() and dropping its
// answer. The pointer is taken by value, so the coroutine's frame keeps its own copy after the
// caller has returned.
QCoro::Task<void> start(QPointer<AppController> controller) {
    co_await controller->startWatching();  // a refusal shows on the status screen
}

}  // namespace

// The menu has no parent, since a widget cannot belong to a plain QObject, so the destructor
// deletes it. Entries appear in the order they are added here, and their texts stay empty until
// the refresh() at the end fills them in.
TrayPresence::TrayPresence(AppController& controller, Localizer& localizer, QObject* parent)
    : QObject(parent), controller_(controller), localizer_(localizer), menu_(new QMenu()) {
    menu_->setObjectName(QStringLiteral("trayMenu"));
    // Whether the photos are safe, as the card's first line says it; a line to read, not an action.
    safeLine_ = menu_->addAction(QString());
    safeLine_->setObjectName(QStringLiteral("traySafeLine"));
    safeLine_->setEnabled(false);
    safeSeparator_ = menu_->addSeparator();
    open_ = menu_->addAction(QString());
    open_->setObjectName(QStringLiteral("trayOpen"));
    toggle_ = menu_->addAction(QString());
    toggle_->setObjectName(QStringLiteral("trayToggle"));
    pauseHalfHour_ = menu_->addAction(QString());
    pauseHalfHour_->setObjectName(QStringLiteral("trayPauseHalfHour"));
    pauseHour_ = menu_->addAction(QString());
    pauseHour_->setObjectName(QStringLiteral("trayPauseHour"));
    retry_ = menu_->addAction(QString());
    retry_->setObjectName(QStringLiteral("trayRetry"));
    menu_->addSeparator();
    quit_ = menu_->addAction(QString());
    quit_->setObjectName(QStringLiteral("trayQuit"));

    connect(open_, &QAction::triggered, this, &TrayPresence::openRequested);
    connect(quit_, &QAction::triggered, this, &TrayPresence::quitRequested);
    // Asks for the state at the click rather than trusting the label, which can lag behind the
    // controller while a refresh is still due.
    connect(toggle_, &QAction::triggered, this, [this] {
        if (controller_.isWatching()) {
            Detached::run(controller_.pauseWatching(), "Pausing from the tray");
        } else {
            Detached::run(start(&controller_), "Starting from the tray");
        }
    });
    connect(pauseHalfHour_, &QAction::triggered, this, [this] {
        Detached::run(controller_.pauseFor(std::chrono::minutes(30)), "Pausing for 30 min from the tray");
    });
    connect(pauseHour_, &QAction::triggered, this, [this] {
        Detached::run(controller_.pauseFor(std::chrono::hours(1)), "Pausing for 1 h from the tray");
    });
    connect(retry_, &QAction::triggered, this,
            [this] { Detached::run(controller_.retryFailedNow(), "Retrying from the tray"); });
    stuckTimer_ = new QTimer(this);
    stuckTimer_->setSingleShot(true);
    stuckTimer_->setInterval(kStuckNote);
    connect(stuckTimer_, &QTimer::timeout, this, &TrayPresence::tellWaiting);
    // A burst changes the queue hundreds of times a second: one refresh per frame is plenty.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(16);
    connect(refreshTimer_, &QTimer::timeout, this, &TrayPresence::refresh);
    // start() on a running timer begins its 16 ms anew, so refresh() comes 16 ms after the last
    // signal of a close run.
    connect(&controller_, &AppController::changed, refreshTimer_, qOverload<>(&QTimer::start));
    connect(&localizer_, &Localizer::changed, this, &TrayPresence::refresh);
    connect(&ThemeNotifier::instance(), &ThemeNotifier::schemeChanged, this, [this] {
        markShown_.reset();  // drawn again in the scheme's colours
        refresh();
    });
    refresh();
}

// The icon goes first because it refers to the menu without owning it. Neither has a parent to
// delete it; icon_ is still null if there never was a tray, which delete allows.
TrayPresence::~TrayPresence() {
    delete icon_;
    delete menu_;
}

// Makes the icon on the first true and keeps it from then on: false merely hides it, and a later
// true shows the same one again.
void TrayPresence::setAvailable(bool available) {
    available_ = available;
    if (available_ && !icon_) {
        icon_ = new QSystemTrayIcon();
        icon_->setContextMenu(menu_);
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Other reasons are ignored, among them the request for the context menu, which must
            // not open the window as well.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                Q_EMIT openRequested();
            }
        });
    }
    markShown_.reset();
    refresh();  // the icon is drawn before it is shown
    if (icon_) {
        icon_->setVisible(available_);
    }
}

void TrayPresence::setBaseIcon(const QIcon& icon) {
    base_ = icon;
    markShown_.reset();  // drawn again
    refresh();
}

void TrayPresence::notify(const QString& title, const QString& text) {
    notify(title, text, QString(), {});
}

// Picks the way out: the notifier with a button if there is an action, the notifier without one,
// or the tray icon, where label and action are dropped. With neither notifier nor usable icon it
// returns before `notified` is emitted.
void TrayPresence::notify(const QString& title, const QString& text, const QString& actionLabel,
                          std::function<void()> onAction) {
    // A QPointer, because the lambda below is handed to the notifier and may be called after the
    // icon is deleted; it then does nothing. A hidden icon counts as none.
    QPointer<QSystemTrayIcon> icon = available_ ? icon_ : nullptr;
    const auto throughTheTray = [icon, title, text] {
        if (icon) {
            icon->showMessage(title, text, QSystemTrayIcon::Information, 8000);
        }
    };
    if (notifier_ && onAction) {
        notifier_->showWithAction(title, text, actionLabel, std::move(onAction), throughTheTray);
    } else if (notifier_) {
        notifier_->show(title, text, throughTheTray);
    } else if (!icon) {
        return;
    } else {
        throughTheTray();
    }
    Q_EMIT notified(title, text);
}

// Compares the controller's counters and recent items with what was last told, and notifies of the
// difference. The order matters: a blocking problem is told even on the first pass, while that
// pass only records the counts and failures it finds.
void TrayPresence::tellOutcomes() {
    if (!controller_.initialized()) {
        return;
    }
    const UploadCounters counters = controller_.counters();
    const QList<UploadQueueItem> recent = controller_.recentItems();
    auto failedForGood = [](const UploadQueueItem& item) {
        // A file deleted on purpose is no news.
        return item.status == UploadStatus::Failed && !item.nextRetryAt &&
               item.failureKind != FailureKind::FileGone;
    };
    // What stops every upload is said once when it begins; it is said again only after it was over.
    const std::optional<MessageKey> problem = blockingProblem();
    // Both sides are optionals: a new or different problem is told, and one that has ended is
    // stored as empty, so that its return counts as new.
    if (problem != toldProblem_) {
        toldProblem_ = problem;
        if (problem) {
            notify(localizer_.text(MessageKey::notifyProblemTitle), localizer_.text(*problem));
        }
    }
    if (!baselineTaken_) {
        // What was there at start was said in an earlier run.
        baselineTaken_ = true;
        doneAtLastNote_ = counters.done;
        heldAtLastNote_ = counters.held;
        for (const UploadQueueItem& item : recent) {
            if (failedForGood(item)) {
                toldFailed_.insert(item.id);
            }
        }
        return;
    }
    const Localizer& l = localizer_;
    // New files held back a moment: said once as they come, with a button that takes them back.
    if (counters.held > heldAtLastNote_) {
        // With 2 held at the last look and 5 now, 3 are fresh.
        const int fresh = counters.held - heldAtLastNote_;
        const int seconds = controller_.settings().holdSeconds;
        notify(l.text(MessageKey::notifyHeldTitle),
               fresh == 1 ? l.text(MessageKey::notifyHeldOneMessage).arg(seconds)
                          : l.text(MessageKey::notifyHeldMessage).arg(fresh).arg(seconds),
               l.text(MessageKey::dontSendButton), [controller = QPointer<AppController>(&controller_)] {
                   if (controller) {
                       controller->dontSendHeld();
                   }
               });
    }
    // Follows the count down as well as up. After 5 held files have gone, the mark is 0, and the
    // next single file is again one fresh file.
    heldAtLastNote_ = counters.held;
    for (const UploadQueueItem& item : recent) {
        if (failedForGood(item) && !toldFailed_.contains(item.id)) {
            // Remembered by id, so an item that stays in the recent list is told once, not at each
            // refresh.
            toldFailed_.insert(item.id);
            const std::optional<Failure> failure = item.failure();
            notify(l.text(MessageKey::notifyFailedTitle),
                   l.text(MessageKey::notifyFailedMessage)
                       .arg(item.fileName,
                            failure ? StatusTexts::failureText(*failure, localizer_.l10n()) : QString()));
        }
    }
    // Without this the difference below would turn negative: with 10 at the last note and 4 left
    // now, the mark drops to 4 and counting goes on from there.
    if (counters.done < doneAtLastNote_) {
        doneAtLastNote_ = counters.done;  // finished items were dropped from the queue
    }
    const int uploaded = counters.done - doneAtLastNote_;
    if (counters.queued + counters.uploading > 0 || uploaded == 0) {
        return;  // a burst is through once nothing waits
    }
    if (uploaded == 1) {
        doneAtLastNote_ = counters.done;  // a lone photo: the status shows it, no need to pop up
        return;
    }
    // doneAtLastNote_ stays as it is here, so the count carries over. With 20,000 ms gone since
    // the last note, the next look comes in 40,010 ms; the extra 10 put it past the gap. Several
    // such timers may be pending, and the ones that come after the note find nothing new to count.
    if (sinceUploadedNote_.isValid() && sinceUploadedNote_.elapsed() < kUploadedNoteGapMs) {
        // Said once the gap is over, with whatever came meanwhile.
        QTimer::singleShot(kUploadedNoteGapMs - sinceUploadedNote_.elapsed() + 10, this,
                           &TrayPresence::tellOutcomes);
        return;
    }
    doneAtLastNote_ = counters.done;
    sinceUploadedNote_.start();
    // Where they went, as the service names it: event › album.
    const std::optional<UploadDestination> to = TargetSwitch::destinationOf(controller_.settings());
    if (!to) {
        notify(l.text(MessageKey::notifyUploadedTitle),
               uploaded == 1 ? l.text(MessageKey::notifyUploadedOneMessage)
                             : l.text(MessageKey::notifyUploadedMessage).arg(uploaded));
        return;
    }
    const QString where = to->shownName();
    notify(l.text(MessageKey::notifyUploadedTitle),
           uploaded == 1 ? l.text(MessageKey::notifyUploadedToOneMessage).arg(where)
                         : l.text(MessageKey::notifyUploadedToMessage).arg(uploaded).arg(where));
}

// The interval serves twice, as the timer's length and as the least wait tellWaiting() demands, so
// setting it here changes both together.
void TrayPresence::setStuckNoteAfter(std::chrono::milliseconds after) {
    stuckTimer_->setInterval(after);
}

// Runs from refresh() and from stuckTimer_. The first look at a wait starts clock and timer; later
// ones do nothing until the timer has run out and the clock has reached its interval, and then the
// note goes out once. The end of the wait resets both.
void TrayPresence::tellWaiting() {
    const std::optional<AppController::RetryWait> waiting = controller_.retryWait();
    const Localizer& l = localizer_;
    if (waiting) {
        if (!stuckTimer_->isActive() && !toldStuck_) {
            if (sinceWaiting_.isValid() && sinceWaiting_.elapsed() >= stuckTimer_->interval()) {
                // Set before the note and kept through further waits, so that a service that comes
                // and goes is not reported stuck again until an upload has got through or watching
                // has stopped. The minutes are whole ones and at least 1: 300,000 ms gives 5, and
                // 200 ms gives 1 rather than 0.
                toldStuck_ = true;
                notify(l.text(MessageKey::notifyStuckTitle),
                       l.text(MessageKey::notifyStuckMessage)
                           .arg(std::max<qint64>(1, sinceWaiting_.elapsed() / 60'000)));
            } else if (!sinceWaiting_.isValid()) {
                sinceWaiting_.start();
                stuckTimer_->start();
            }
        }
        return;
    }
    const std::optional<UploadQueueItem> latest = controller_.latestOutcome();
    sinceWaiting_.invalidate();
    stuckTimer_->stop();
    // The end of a wait is not yet good news, as the item may have failed for good; a finished
    // upload has to be the latest outcome. If watching was stopped instead, the flag is cleared
    // without a word.
    if (toldStuck_ && latest && latest->status == UploadStatus::Done) {
        toldStuck_ = false;
        notify(l.text(MessageKey::notifyFlowingTitle), l.text(MessageKey::notifyFlowingMessage));
    } else if (!controller_.isWatching()) {
        toldStuck_ = false;
    }
}

// Returns the first problem that applies, folder before access before key, or nothing.
// tellOutcomes() compares the returned key with the last one told.
std::optional<MessageKey> TrayPresence::blockingProblem() const {
    const std::optional<ControllerProblem>& problem = controller_.problem();
    // A refused start is news only when it happened by itself, at the app's start.
    const bool refusedAtLaunch = !controller_.isWatching() && controller_.settings().startWatchingAtLaunch &&
                                 problem && problem->is(StartRefusal::WatchFolderMissing);
    if (controller_.watchFolderGone() || refusedAtLaunch) {
        return MessageKey::watchFolderMissingMessage;
    }
    if (StatusTexts::isPermissionError(problem)) {
        return MessageKey::watchFolderNoAccessMessage;
    }
    // Judged by the latest outcome alone, so a later upload that succeeds ends the problem.
    const std::optional<UploadQueueItem> latest = controller_.latestOutcome();
    if (latest && latest->status == UploadStatus::Failed && StatusTexts::isKeyRejected(latest->failure())) {
        return MessageKey::invalidApiKeyMessage;
    }
    return std::nullopt;
}

// The order of the checks is the order of precedence: paused hides everything else, a wait for a
// retry comes before a failure, and a failure before an upload in progress.
TrayPresence::Mark TrayPresence::mark() const {
    if (!controller_.isWatching()) {
        return Mark::Paused;
    }
    if (controller_.retryWait()) {
        return Mark::Waiting;
    }
    if (controller_.latestUploadFailed() || controller_.watchFolderGone()) {
        return Mark::Failed;
    }
    return controller_.counters().uploading > 0 ? Mark::Uploading : Mark::AllSafe;
}

QColor TrayPresence::colourOf(Mark mark) {
    switch (mark) {
        case Mark::Paused:
            return Theme::stopped();
        case Mark::Waiting:
            return Theme::queued();
        case Mark::Failed:
            return Theme::failed();
        case Mark::Uploading:
            return Theme::uploading();
        // Leaves the switch for the return below, which also gives the function a value on every
        // path. With no default label, a compiler can warn of a Mark that has no case.
        case Mark::AllSafe:
            break;
    }
    return Theme::watching();
}

QColor TrayPresence::stateColour() const {
    return colourOf(mark());
}

// Draws on a 64 by 64 canvas in fixed coordinates, so the numbers below belong to that size. An
// icon without a picture gives a black square, and the mark can still be seen.
QPixmap TrayPresence::markedIcon(const QIcon& base, Mark mark) {
    QPixmap pixmap = base.pixmap(64, 64);
    if (pixmap.isNull()) {
        pixmap = QPixmap(64, 64);
        pixmap.fill(Qt::black);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Spans 28 to 62 both ways with its centre at 45. The 3 wide outline adds 1.5 on each side and
    // ends at 63.5, just inside the canvas.
    const QRectF badge(28, 28, 34, 34);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(colourOf(mark));
    painter.drawEllipse(badge);
    // The glyph in white, drawn as strokes: legible at 16 px, where a font's letters blur.
    painter.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF c = badge.center();
    switch (mark) {
        case Mark::AllSafe:
            painter.drawPolyline(QPolygonF{c + QPointF(-8, 0), c + QPointF(-2.5, 6), c + QPointF(8.5, -6)});
            break;
        case Mark::Uploading:
            painter.drawLine(c + QPointF(0, 9), c + QPointF(0, -8));
            painter.drawPolyline(QPolygonF{c + QPointF(-7, -1), c + QPointF(0, -8), c + QPointF(7, -1)});
            break;
        case Mark::Paused:
            painter.drawLine(c + QPointF(-4.5, -8), c + QPointF(-4.5, 8));
            painter.drawLine(c + QPointF(4.5, -8), c + QPointF(4.5, 8));
            break;
        case Mark::Waiting:
            // A thinner pen than the other glyphs use, to leave room between the clock's ring and
            // its hands.
            painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawEllipse(c, 10, 10);
            painter.drawPolyline(QPolygonF{c + QPointF(0, -6), c, c + QPointF(5, 3)});
            break;
        case Mark::Failed:
            painter.drawLine(c + QPointF(0, -9), c + QPointF(0, 3));
            // The round cap is what makes the single point below a round dot, as wide as the pen.
            painter.setPen(QPen(Qt::white, 5.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawPoint(c + QPointF(0, 9));
            break;
    }
    // Closed before the return, so that no painter is still open on the pixmap when it is handed
    // over.
    painter.end();
    return pixmap;
}

QString TrayPresence::toolTip() const {
    const Localizer& l = localizer_;
    const bool watching = controller_.isWatching();
    const UploadCounters counters = controller_.counters();
    const std::optional<AppController::RetryWait> waiting = controller_.retryWait();
    // A failed upload that waits for its retry is passed on as waiting, not as failed, in line
    // with the order in mark().
    const QString state = l.text(StatusTexts::watchingStateKey(watching, controller_.watchFolderGone(),
                                                               controller_.latestUploadFailed() && !waiting,
                                                               counters.uploading > 0, waiting.has_value()));
    const QString safe = StatusTexts::safeLine(controller_, localizer_.l10n());
    QString tip = QStringLiteral("QuillMora Folder Uploader\n") +
                  (safe.isEmpty() ? QString() : safe + QLatin1Char('\n')) + state;
    if (waiting) {
        // Rounded up, so that 4.2 s left reads as 5 and the last fraction of a second as 1 rather
        // than 0.
        const auto left = std::chrono::ceil<std::chrono::seconds>(waiting->nextTry - controller_.now());
        tip +=
            QStringLiteral("\n") + StatusTexts::retryingLine(waiting->kind, left.count(), localizer_.l10n());
    }
    // Joined to whichever line came last, the state or the retry line; 3 queued and 1 uploading
    // give 4.
    if (counters.queued + counters.uploading > 0) {
        tip += QStringLiteral(" · ") +
               l.text(MessageKey::trayQueuedLine).arg(counters.queued + counters.uploading);
    }
    return tip;
}

// Notes come first and do not depend on the icon, so they are also sent where there is no tray but
// a notifier. Texts are set anew each time, which is how a change of language reaches the menu.
void TrayPresence::refresh() {
    tellOutcomes();
    tellWaiting();
    const Localizer& l = localizer_;
    const QString safe = StatusTexts::safeLine(controller_, localizer_.l10n());
    safeLine_->setText(safe);
    safeLine_->setVisible(!safe.isEmpty());
    safeSeparator_->setVisible(!safe.isEmpty());
    open_->setText(l.text(MessageKey::trayOpenAction));
    toggle_->setText(l.text(controller_.isWatching() ? MessageKey::pauseButton : MessageKey::startButton));
    toggle_->setEnabled(controller_.initialized() && controller_.isSetupComplete());
    pauseHalfHour_->setText(l.text(MessageKey::pauseForHalfHourAction));
    pauseHour_->setText(l.text(MessageKey::pauseForHourAction));
    pauseHalfHour_->setVisible(controller_.isWatching());
    pauseHour_->setVisible(controller_.isWatching());
    retry_->setText(l.text(MessageKey::retryFailedButton));
    retry_->setEnabled(controller_.hasFailedUploads());
    quit_->setText(l.text(MessageKey::quitButton));
    if (!icon_) {
        return;
    }
    const Mark now = mark();
    // Redraws the picture only for a new mark, while the tooltip is renewed each time. An empty
    // markShown_ differs from any mark, so resetting it elsewhere forces a redraw here.
    if (now != markShown_) {
        markShown_ = now;
        icon_->setIcon(QIcon(markedIcon(base_, now)));
    }
    icon_->setToolTip(toolTip());
}

}  // namespace quillmora
