#pragma once

#include <QPixmap>
#include <QString>

#include "queue/UploadQueueItem.h"
#include "ui/Card.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillmora {

class AppLocalizations;
struct UploadProgress;

// One queue item: state symbol and colour, file name, state line, time of the last change, and for
// the running upload a progress bar with sizes and speed. Reused across redraws.
class ItemCard : public Card {
    Q_OBJECT

public:
    // What the row's button offers: "Send original" for a photo whose smaller copy could not be made,
    // "Don't send" for a file held back a moment, "Send anyway" for one taken back.
    enum class Action { SendOriginal, DontSend, SendAnyway };

    explicit ItemCard(QWidget* parent = nullptr);
    // beingWritten: older versions of the file were replaced while it waited (it is still changing).
    void showItem(const UploadQueueItem& item, const AppLocalizations& l10n, bool beingWritten = false);
    void showProgress(const std::optional<UploadProgress>& progress, const AppLocalizations& l10n);
    // A photo's small picture (none yet: an empty square), or a film symbol for a video.
    void showThumbnail(const QPixmap& picture, bool video);
    const QString& itemId() const { return itemId_; }
    QString stateText() const;

Q_SIGNALS:
    void actionRequested(const QString& itemId, quillmora::ItemCard::Action action);

private:
    QString itemId_;
    UploadStatus status_ = UploadStatus::Queued;
    QLabel* thumb_;
    QLabel* symbol_;
    QLabel* name_;
    QLabel* state_;
    QLabel* time_;
    QLabel* detail_;
    QProgressBar* bar_;
    QLabel* progressLine_;
    QPushButton* action_;
    Action offered_ = Action::SendOriginal;
};

}  // namespace quillmora
