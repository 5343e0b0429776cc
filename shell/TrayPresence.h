#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <chrono>
#include <memory>
#include <optional>

#include "l10n/MessageKey.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace quillmora {

class AppController;
class DesktopNotifier;
class Localizer;

// The app in the system tray: its state at a glance (a coloured mark on the icon, the tooltip) and a
// menu (Open, Start/Pause, Retry failed, Quit), so it can go on with its window closed.
class TrayPresence : public QObject {
    Q_OBJECT

public:
    TrayPresence(AppController& controller, Localizer& localizer, QObject* parent = nullptr);
    ~TrayPresence() override;

    // Whether there is a tray to go to; the host asks the system, tests say so.
    bool available() const { return available_; }
    void setAvailable(bool available);
    void setBaseIcon(const QIcon& icon);
    // Notifications go to the desktop's own service when there is one, else through the tray icon.
    void setNotifier(std::shared_ptr<DesktopNotifier> notifier) { notifier_ = std::move(notifier); }
    void notify(const QString& title, const QString& text);
    // The same with a button of its own where the desktop shows one; `onAction` runs when pressed.
    void notify(const QString& title, const QString& text, const QString& actionLabel,
                std::function<void()> onAction);
    // At most one "N files uploaded" per this long, so a busy event never floods the desktop.
    static constexpr qint64 kUploadedNoteGapMs = 60'000;
    // Uploads held up by the network or the service this long are news; so is their moving again.
    static constexpr std::chrono::minutes kStuckNote{5};
    void setStuckNoteAfter(std::chrono::milliseconds after);

    QMenu* menu() const { return menu_; }
    QString toolTip() const;
    // The state as the icon's mark shows it, by shape as well as by colour (for those who cannot tell
    // the colours apart): a check, an arrow up, pause bars, a clock, "!".
    enum class Mark { AllSafe, Uploading, Paused, Waiting, Failed };
    Mark mark() const;
    // The mark's colour: what the status screen's card shows.
    QColor stateColour() const;
    static QColor colourOf(Mark mark);
    // The icon with the mark in its lower right corner.
    static QPixmap markedIcon(const QIcon& base, Mark mark);

Q_SIGNALS:
    void openRequested();
    void quitRequested();
    void notified(const QString& title, const QString& text);

private:
    void refresh();
    // What needs the user: an upload that failed for good; once a burst is through, how many went.
    void tellOutcomes();
    // Uploads waiting for the service longer than kStuckNote, and their moving again afterwards.
    void tellWaiting();
    // What holds every upload up until the user acts: the folder gone or unreadable, the key refused.
    std::optional<MessageKey> blockingProblem() const;

    AppController& controller_;
    Localizer& localizer_;
    bool available_ = false;
    QIcon base_;
    std::shared_ptr<DesktopNotifier> notifier_;
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_;
    QAction* safeLine_;
    QAction* safeSeparator_;
    QAction* open_;
    QAction* toggle_;
    QAction* pauseHalfHour_;
    QAction* pauseHour_;
    QAction* retry_;
    QAction* quit_;
    QTimer* refreshTimer_;
    std::optional<Mark> markShown_;  // the icon's mark as last drawn
    bool baselineTaken_ = false;
    QSet<QString> toldFailed_;
    std::optional<MessageKey> toldProblem_;
    int heldAtLastNote_ = 0;
    int doneAtLastNote_ = 0;
    QElapsedTimer sinceUploadedNote_;
    QTimer* stuckTimer_;
    bool toldStuck_ = false;
    QElapsedTimer sinceWaiting_;
};

}  // namespace quillmora
