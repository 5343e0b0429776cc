#pragma once

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QLatin1StringView>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/ControllerProblem.h"
#include "common/Failure.h"
#include "scanner/FolderListing.h"
#include "scanner/ScanCandidate.h"
#include "settings/AppSettings.h"

class QTimer;

namespace quillmora {

class PollingScanner;

// Watching one folder: the checks before a start, the scanner (with its change watcher), whether the
// folder is there, and the files that were there at the start. With the queue's file, what the scanner
// saw is kept in it between runs (for the same folder, target and file kinds): a later start then
// reports what arrived meanwhile instead of taking a new baseline. With a marker path, a file there
// says whether the last run ended while watching (a record file of earlier versions is at that path
// without the marker's suffix). UI thread only.
class WatchSession : public QObject {
    Q_OBJECT

public:
    WatchSession(std::chrono::milliseconds pollInterval, std::optional<QString> recordPath,
                 std::optional<QString> databasePath, QObject* parent = nullptr);
    ~WatchSession() override;

    bool isActive() const { return active_; }
    // While active: the folder is not there (removed, or its drive unplugged).
    bool folderGone() const { return folderGone_; }
    // Checks the folder on a worker and starts scanning it; answers the refusal when it cannot start
    // (the folder is missing or cannot be listed, no file kinds are chosen). A start that overlapped a
    // finished one answers nothing and starts nothing more.
    QCoro::Task<std::optional<StartRefusal>> start(AppSettings settings);
    // A pause: the record is kept, the marker goes.
    void stop();
    // Passes on at once every file the scanner found and has not passed on yet (the watch ends).
    void deliverFound();
    // The end of the app: the record is written before it returns; the marker stays when watching
    // (the run did not end by the user's choice) unless userQuit() came first.
    void dispose();
    // The user quits: the next launch does not resume by itself.
    void userQuit();
    // The last run ended while watching, without a pause or a quit by the user (crash, kill, power cut).
    bool wasInterrupted() const { return wasInterrupted_; }
    // Photos and videos of kinds the app does not take, as the last pass found them, and their
    // extensions in order (".HEIC", ".NEF").
    int otherKindCount() const;
    QStringList otherKindExtensions() const;

Q_SIGNALS:
    void candidateFound(const quillmora::ScanCandidate& candidate);
    void scanFailed(const quillmora::Failure& failure);
    void scanSucceeded();
    // The folder went away or came back (folderGone() tells which).
    void folderPresenceChanged();
    void otherKindsChanged();
    // What the first pass found; none of it is reported as a candidate.
    void baselineRecorded(const std::shared_ptr<const std::vector<ListedFile>>& files);

private:
    void onFolderPresenceChanged(bool present);
    // What the record is for: the folder, the target and what is listed.
    static QByteArray scopeOf(const AppSettings& settings);
    void setMarker(bool watching);
    // Writes the scanner's record on a worker (soon after a change, at most one write at a time).
    void saveSoon();
    void saveNow(bool blocking);
    // Takes in how the last write ended (once it has).
    void settleSave();
    void finishSave(bool ok);

    PollingScanner* scanner_;
    std::chrono::milliseconds pollInterval_;
    std::optional<QString> recordPath_;
    std::optional<QString> databasePath_;
    QTimer* saveTimer_;
    QFuture<bool> saving_;
    struct Writing {
        QByteArray scope;
        QSet<QByteArray> names;
        bool whole = false;
    };
    std::optional<Writing> writing_;         // what the last write carries until its end is taken in
    QByteArray scope_;                       // of the running watch, or the last one
    std::optional<SeenFiles> pausedRecord_;  // what the last watch had seen when it was paused
    // The scope of the record the file holds as a whole, when known; another one is written whole.
    std::optional<QByteArray> storedScope_;
    QSet<QByteArray> unsaved_;  // names changed since the record was last written
    bool wasInterrupted_ = false;
    bool active_ = false;
    // The marker should be there: watching, and neither paused nor quit by the user since.
    bool marked_ = false;
    bool folderGone_ = false;
    bool disposed_ = false;
};

}  // namespace quillmora
