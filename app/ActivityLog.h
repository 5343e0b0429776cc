#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <optional>

#include "queue/UploadQueueItem.h"
#include "queue/UploadTarget.h"
#include "settings/AppSettings.h"

namespace quillmora {

// The app's own record of what it did, one line per event, in a plain text file the user can open:
// what a photographer looks at after an event to see that every photo went. Bounded: past maxBytes the
// file becomes "<name>.1" (the one before is dropped) and a new one begins. Lines are written in order
// on a worker of their own, so a slow disk never holds the window.
class ActivityLog : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kDefaultMaxBytes = 1024 * 1024;

    explicit ActivityLog(QString path, qint64 maxBytes = kDefaultMaxBytes, QObject* parent = nullptr);
    ~ActivityLog() override;

    const QString& path() const { return path_; }
    // Adds one line, stamped with the local time and its offset; line breaks inside become spaces.
    // Every occurrence of `secret` is blotted out first, so no key reaches the file by accident.
    void record(const QString& line, const QString& secret = {});
    // One upload's outcome: done (and where it went) or failed (the attempt, the next try, the detail).
    void recordOutcome(const UploadQueueItem& item, const std::optional<UploadTarget>& target,
                       const QString& secret = {});
    // Watching began: the folder, whether subfolders count, and the event and album files go to.
    void recordWatching(const AppSettings& settings);
    // Waits until every line so far is on disk (tests, quitting).
    void flush();
    // The lines of the file and of the one before it, oldest first. Any thread.
    static QStringList readLines(const QString& path);

Q_SIGNALS:
    // A line went to the writer, stamped as it is in the file.
    void recorded(const QString& line);

private:
    QString path_;
    // An upload failed and waits for its retry: the next one that goes through says so.
    bool heldUp_ = false;
    qint64 maxBytes_;
    QThreadPool writer_;
};

}  // namespace quillmora
