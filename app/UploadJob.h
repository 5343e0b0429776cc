#pragma once

#include <QObject>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "app/SendingFiles.h"
#include "app/UploadOutcome.h"
#include "common/OpenedFile.h"
#include "common/Result.h"
#include "queue/UploadQueueItem.h"
#include "settings/AppSettings.h"

namespace quillmora {

class ContentDigest;
class PhotoService;
class UploadQueueRepository;
class SendSlots;
class UploadUrlPrefetch;

// The upload of one queued item, from opening its file to the check after the PUT; it ends once, with
// finished(). Its steps follow one another in the order below, each continuing only while the job is
// alive: a job deleted with its pipeline hears nothing more. State changes are the pipeline's, which
// hears sending() (the item is uploading from then on) and finished(). UI thread only.
class UploadJob : public QObject {
    Q_OBJECT

public:
    // What the job works with; the pipeline owns all of it and outlives its jobs.
    struct World {
        UploadQueueRepository& queue;
        PhotoService& service;
        const SendingFiles& sending;
        UploadUrlPrefetch& prefetch;
        SendSlots& slots;
        std::function<AppSettings()> settings;  // the key and target as they are when the upload starts
        QByteArray root;                        // the watch folder as the file system has it
        QString copyFolder;  // where copies for the upload size go; none: every photo as it is
    };

    UploadJob(UploadQueueItem item, World world, QObject* parent = nullptr);
    ~UploadJob() override;

    const UploadQueueItem& item() const { return item_; }
    // Whether the item was marked uploading (sending() was emitted).
    bool isSending() const { return sending_; }
    // It took one of the send slots, for the pipeline to give back once its outcome is recorded.
    bool holdsSlot() const { return holdsSlot_; }
    // Its place in the line for the send slots.
    quint64 ticket() const { return ticket_; }
    // The opened file, by device and inode; none before it was opened or when it could not be.
    std::optional<SendingFiles::Key> file() const;

    void start();
    // The PUT under way ends at once, and a job that has not sent yet sends nothing: it ends Stopped.
    void abort();

    // Where the item goes: where it was going when it was queued, else the settings' event and album;
    // none without a key or an event.
    static std::optional<UploadTarget> targetOf(const UploadQueueItem& item, const AppSettings& settings);

Q_SIGNALS:
    void sending();
    // The PUT is about to begin: the next item's URL may be asked for meanwhile.
    void putStarting();
    void progressed(qint64 sent, qint64 total);
    void finished(const quillmora::UploadOutcome& outcome);

private:
    void opened(const OpenedFile::Attempt& attempt);
    // The same file on its way under another name (renamed or moved while it went): once that one is
    // recorded, the ledger tells, and it is not sent twice.
    void afterOtherSends();
    void checkLedger();
    void digested(const QByteArray& digest);
    void send();
    // The bytes to send and the slot to send them in.
    void prepare();
    // The bytes to send: the original, or a smaller copy made for the upload size.
    void makeBody(int longSide);
    // Waits for a send slot; then the item is uploading.
    void takeSlot();
    void keptUrlOrAsk();
    void askOrPut();
    void put();
    void putEnded(const Result<void>& sent);
    void checkAfter(std::optional<Failure> failure);
    void finish(UploadOutcome outcome);
    void prefetchedUrlOrAsk();

    UploadQueueItem item_;
    World world_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<const OpenedFile> file_;
    // What the PUT reads: the original, or the copy (removed once the job ends).
    std::shared_ptr<const OpenedFile> body_;
    QString copyPath_;
    int copyLongSide_ = 0;
    QByteArray originalDigest_;           // of the original's content, when a copy goes in its place
    std::optional<Failure> bodyFailure_;  // the copy could not be made: told once the item is uploading
    QMetaObject::Connection waitingForSlot_;
    bool holdsSlot_ = false;
    quint64 ticket_ = 0;
    int openError_ = 0;
    std::optional<UploadTarget> target_;
    std::optional<QString> apiKey_;
    std::shared_ptr<ContentDigest> sentDigest_;  // of the bytes the PUT reads
    QUrl url_;
    bool fresh_ = false;  // the URL was asked for by this attempt
    bool sending_ = false;
    bool finished_ = false;
};

}  // namespace quillmora
