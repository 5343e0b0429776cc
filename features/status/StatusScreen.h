#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QTimer;

namespace quillmora {

class AppController;
class Localizer;
class FolderPicker;
class ActionButton;
class Card;
class CounterChip;
class ItemCard;

// What the user sees while the uploader runs, drawn from the controller and redrawn on its
// notifications (at most once per frame) and on a language change. Holds no state of its own.
class StatusScreen : public QWidget {
    Q_OBJECT

public:
    StatusScreen(AppController& controller, Localizer& localizer, std::shared_ptr<FolderPicker> folderPicker,
                 std::function<void()> openSetup, QWidget* parent = nullptr);

    // Draws at once; notifications schedule this for the next frame.
    void redraw();
    int redrawCount() const { return redraws_; }

Q_SIGNALS:
    // A short note for the user (the home screen shows it at the bottom of the window).
    void message(const QString& text);

private:
    static constexpr int kCardsMadePerRedraw = 5;
    void scheduleRedraw();
    void redrawProgress();
    // Files and bytes still to go; follows the running upload's progress.
    void showTotals();
    void chooseFolder();
    void toggleWatching();

    AppController& controller_;
    Localizer& localizer_;
    std::shared_ptr<FolderPicker> folderPicker_;
    std::function<void()> openSetup_;
    QTimer* redrawTimer_;
    int redraws_ = 0;

    QLabel* storageNotice_;
    Card* keychainCard_;
    QLabel* keychainText_;
    ActionButton* keychainRetry_;
    Card* skippedCard_;
    QLabel* skippedText_;
    ActionButton* uploadSkippedButton_;
    Card* accessCard_;
    QLabel* accessText_;
    ActionButton* chooseFolderButton_;
    Card* watchingCard_;
    QLabel* watchingSymbol_;
    QLabel* watchingTitle_;
    QLabel* watchingState_;
    QLabel* watchingDetail_;
    QLabel* otherKindsLine_;
    QLabel* camerasLine_;
    ActionButton* watchingAction_;
    ActionButton* openFolderButton_;
    QPushButton* pauseNowButton_;
    // Ticks once a second while a retry countdown is shown.
    QTimer* countdownTimer_;
    Card* setupCard_;
    QLabel* setupTitle_;
    ActionButton* setupAction_;
    QLabel* countersTitle_;
    QLabel* queueTotals_;
    QList<CounterChip*> chips_;
    QWidget* retryRow_;
    ActionButton* retryButton_;
    QLabel* lastUploadsTitle_;
    QVBoxLayout* itemsLayout_;
    QList<ItemCard*> itemCards_;
    class QPushButton* problemsOnly_;
    class ThumbnailLoader* thumbnails_;
    Card* emptyCard_;
    QLabel* emptyText_;
};

}  // namespace quillmora
