#pragma once

#include <qcoro/qcorotask.h>
#include <QLatin1StringView>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "common/Failure.h"
#include "scanner/FolderListing.h"
#include "scanner/ScanCandidate.h"
#include "settings/AppSettings.h"

namespace quillmora {

class PollingScanner;

// Watching one folder: the checks before a start, the scanner (with its change watcher), whether the
// folder is there, and the files that were there at the start. UI thread only.
class WatchSession : public QObject {
    Q_OBJECT

public:
    explicit WatchSession(std::chrono::milliseconds pollInterval, QObject* parent = nullptr);
    ~WatchSession() override;

    bool isActive() const { return active_; }
    // While active: the folder is not there (removed, or its drive unplugged).
    bool folderGone() const { return folderGone_; }
    // Checks the folder on a worker and starts scanning it; answers the refusal code when it cannot
    // start (the folder is missing or cannot be listed, no file kinds are chosen). A start that
    // overlapped a finished one answers nothing and starts nothing more.
    QCoro::Task<std::optional<QLatin1StringView>> start(AppSettings settings);
    void stop();
    void dispose();

Q_SIGNALS:
    void candidateFound(const quillmora::ScanCandidate& candidate);
    void scanFailed(const quillmora::Failure& failure);
    void scanSucceeded();
    // The folder went away or came back (folderGone() tells which).
    void folderPresenceChanged();
    // What the first pass found; none of it is reported as a candidate.
    void baselineRecorded(const std::shared_ptr<const std::vector<ListedFile>>& files);

private:
    void onFolderPresenceChanged(bool present);

    PollingScanner* scanner_;
    std::chrono::milliseconds pollInterval_;
    bool active_ = false;
    bool folderGone_ = false;
    bool disposed_ = false;
};

}  // namespace quillmora
