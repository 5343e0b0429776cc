#include "app/WatchSession.h"

#include <qcoro/qcorofuture.h>
#include <QPointer>
#include <QtConcurrent>

#include "app/ControllerErrors.h"
#include "scanner/PollingScanner.h"

namespace quillmora {

namespace errors = controller_errors;

WatchSession::WatchSession(std::chrono::milliseconds pollInterval, QObject* parent)
    : QObject(parent), scanner_(new PollingScanner(this)), pollInterval_(pollInterval) {
    // What a pass posted before a stop arrives after it: only a running watch passes it on.
    connect(scanner_, &PollingScanner::candidateFound, this, [this](const ScanCandidate& candidate) {
        if (active_) {
            Q_EMIT candidateFound(candidate);
        }
    });
    connect(scanner_, &PollingScanner::scanFailed, this, [this](const Failure& failure) {
        if (active_) {
            Q_EMIT scanFailed(failure);
        }
    });
    connect(scanner_, &PollingScanner::scanSucceeded, this, [this] {
        if (active_) {
            Q_EMIT scanSucceeded();
        }
    });
    connect(scanner_, &PollingScanner::folderPresenceChanged, this, &WatchSession::onFolderPresenceChanged);
    connect(scanner_, &PollingScanner::baselineRecorded, this, &WatchSession::baselineRecorded);
}

WatchSession::~WatchSession() {
    dispose();
}

QCoro::Task<std::optional<QLatin1StringView>> WatchSession::start(AppSettings settings) {
    QPointer<WatchSession> self(this);
    auto probing = QtConcurrent::run(&FolderListing::probe, settings.watchFolder.value_or(QString()));
    const FolderProbe probe = co_await probing;
    if (!self || disposed_) {
        co_return std::nullopt;
    }
    if (!probe.isFolder) {
        co_return errors::kWatchFolderMissing;
    }
    if (probe.listingError) {
        co_return errors::kWatchFolderNoAccess;
    }
    ScanConfig config;
    config.folderPath = settings.watchFolder.value_or(QString());
    config.recursive = settings.includeSubfolders;
    if (settings.includePhotos) {
        config.extensions << QStringLiteral(".jpg") << QStringLiteral(".jpeg") << QStringLiteral(".png")
                          << QStringLiteral(".svg");
    }
    if (settings.includeVideos) {
        config.extensions << QStringLiteral(".mp4") << QStringLiteral(".mov");
    }
    if (config.extensions.isEmpty()) {
        co_return errors::kNoFileTypesSelected;
    }
    if (active_) {
        co_return std::nullopt;  // one watch only
    }
    config.minSizeBytes = 1024;
    config.pollInterval = pollInterval_;
    config.wakeOnChanges = true;
    scanner_->start(config);
    active_ = true;
    co_return std::nullopt;
}

void WatchSession::stop() {
    scanner_->stop();
    active_ = false;
    folderGone_ = false;
}

void WatchSession::dispose() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    stop();
    scanner_->dispose();
}

void WatchSession::onFolderPresenceChanged(bool present) {
    if (!active_ || folderGone_ == !present) {
        return;
    }
    folderGone_ = !present;
    Q_EMIT folderPresenceChanged();
}

}  // namespace quillmora
