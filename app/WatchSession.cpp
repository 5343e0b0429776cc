#include "app/WatchSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <qcoro/qcorofuture.h>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>
#include <cerrno>
#include <cstring>

#include "common/PrivateFiles.h"
#include "scanner/PollingScanner.h"
#include "scanner/SeenRecordStore.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcWatch, "quillmora.controller")

// A crash loses at most this much of the record; what it lost is reported again at the next start
// and found in the queue or the ledger there.
constexpr std::chrono::seconds kSaveDelay{5};

QString markerPath(const QString& recordPath) {
    return recordPath + QStringLiteral(".watching");
}

// A card of thousands of files changes thousands of names at once: taken over, not copied one by one.
void addNames(QSet<QByteArray>& into, QSet<QByteArray>&& names) {
    if (into.isEmpty()) {
        into = std::move(names);
    } else {
        into.unite(names);
    }
}

std::optional<SeenRecordStore::Loaded> knownFor(const QString& oldRecordPath, const QString& databasePath,
                                                const QByteArray& scope) {
    if (!oldRecordPath.isEmpty()) {
        SeenRecordStore::adoptRecordFile(oldRecordPath, databasePath);
    }
    return SeenRecordStore::load(databasePath, scope);
}

}  // namespace

WatchSession::WatchSession(std::chrono::milliseconds pollInterval, std::optional<QString> recordPath,
                           std::optional<QString> databasePath, QObject* parent)
    : QObject(parent),
      scanner_(new PollingScanner(this)),
      pollInterval_(pollInterval),
      recordPath_(std::move(recordPath)),
      databasePath_(std::move(databasePath)),
      saveTimer_(new QTimer(this)) {
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(kSaveDelay);
    connect(saveTimer_, &QTimer::timeout, this, [this] { saveNow(false); });
    connect(scanner_, &PollingScanner::listingChanged, this, &WatchSession::saveSoon);
    connect(scanner_, &PollingScanner::otherKindsChanged, this, &WatchSession::otherKindsChanged);
    wasInterrupted_ = recordPath_ && QFile::exists(markerPath(*recordPath_));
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

QCoro::Task<std::optional<StartRefusal>> WatchSession::start(AppSettings settings) {
    QPointer<WatchSession> self(this);
    auto probing = QtConcurrent::run(&FolderListing::probe, settings.watchFolder.value_or(QString()));
    const FolderProbe probe = co_await probing;
    if (!self || disposed_) {
        co_return std::nullopt;
    }
    if (!probe.isFolder) {
        co_return StartRefusal::WatchFolderMissing;
    }
    if (probe.listingError) {
        co_return StartRefusal::WatchFolderNoAccess;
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
        co_return StartRefusal::NoFileTypesSelected;
    }
    if (active_) {
        co_return std::nullopt;  // one watch only
    }
    config.minSizeBytes = 1024;
    config.pollInterval = pollInterval_;
    config.wakeOnChanges = true;
    // On a network or FUSE mount a whole pass over a large tree takes seconds (a round trip per file):
    // the 2 s poll reads the folders' names, and a file rewritten under its name is found within 10 s.
    config.wholePassInterval = std::chrono::seconds(10);
    const QByteArray scope = scopeOf(settings);
    std::optional<SeenFiles> known;
    if (pausedRecord_ && scope == scope_) {
        known = std::move(pausedRecord_);  // paused and started again: what was seen before the pause
    } else if (databasePath_) {
        saving_.waitForFinished();  // a record still being written is the one to read
        settleSave();
        auto loading = QtConcurrent::run(&knownFor, recordPath_.value_or(QString()), *databasePath_, scope);
        std::optional<SeenRecordStore::Loaded> loaded = co_await loading;
        if (!self || disposed_ || active_) {
            co_return std::nullopt;
        }
        storedScope_ = loaded ? loaded->scope : std::nullopt;
        known = loaded ? std::move(loaded->files) : std::nullopt;
    }
    scope_ = scope;
    pausedRecord_.reset();
    scanner_->start(config, std::move(known));
    active_ = true;
    setMarker(true);
    co_return std::nullopt;
}

QByteArray WatchSession::scopeOf(const AppSettings& settings) {
    const QStringList parts{settings.watchFolder.value_or(QString()),
                            settings.linkId.value_or(QString()),
                            settings.albumId.value_or(QString()),
                            settings.includeSubfolders ? QStringLiteral("sub") : QString(),
                            settings.includePhotos ? QStringLiteral("photos") : QString(),
                            settings.includeVideos ? QStringLiteral("videos") : QString()};
    return parts.join(QChar(0)).toUtf8();
}

void WatchSession::setMarker(bool watching) {
    if (!recordPath_) {
        return;
    }
    marked_ = watching;
    const QString marker = markerPath(*recordPath_);
    if (watching) {
        // The data folder may have been removed since the watch began.
        PrivateFiles::ensureFolder(QFileInfo(marker).absolutePath());
        // Never through a link planted in its place (that would truncate the link's target).
        const int descriptor = PrivateFiles::openNoFollow(marker, O_WRONLY | O_CREAT);
        if (descriptor < 0) {
            qCWarning(lcWatch, "Cannot write %s (%s): watching will not resume by itself after a crash",
                      qPrintable(marker), std::strerror(errno));
        } else {
            ::close(descriptor);
        }
    } else {
        QFile::remove(marker);
    }
}

void WatchSession::saveSoon() {
    if (!databasePath_) {
        scanner_->takeChangedNames();  // nothing keeps them: they must not pile up
    } else if (!saveTimer_->isActive()) {
        saveTimer_->start();
    }
}

void WatchSession::saveNow(bool blocking) {
    if (!databasePath_ || scope_.isEmpty()) {
        return;
    }
    if (!saving_.isFinished()) {
        if (blocking) {
            saving_.waitForFinished();
        } else {
            saveTimer_->start();  // one write at a time: this one after the one under way
            return;
        }
    }
    settleSave();
    if (!blocking && active_ && scanner_->reportingFound()) {
        // The record counts them as seen: it waits until they have all reached the queue, so that a
        // crash meanwhile does not leave some neither queued nor new.
        saveTimer_->start();
        return;
    }
    saveTimer_->stop();
    // Never a record of a baseline not taken yet: an empty one would make every file there new.
    std::optional<SeenFiles> files;
    if (active_ && scanner_->baselineDone()) {
        files = scanner_->seen();  // shared, not copied: the scanner's next change copies it instead
        addNames(unsaved_, scanner_->takeChangedNames());
    } else if (!active_ && pausedRecord_) {
        files = pausedRecord_;
    }
    if (!files) {
        return;
    }
    if (recordPath_ && marked_ && !QFile::exists(markerPath(*recordPath_))) {
        setMarker(true);  // the data folder was removed while watching: the marker comes back with it
    }
    Writing writing{scope_, std::exchange(unsaved_, {}), storedScope_ != scope_};
    if (writing.whole) {
        storedScope_.reset();  // a whole record half written is none
        writing.names.clear();
    } else if (writing.names.isEmpty()) {
        return;
    }
    SeenRecordStore::Changes changes{scope_, std::move(*files), writing.names, writing.whole, !blocking};
    writing_ = std::move(writing);
    if (blocking) {
        finishSave(SeenRecordStore::save(*databasePath_, changes));
    } else {
        saving_ = QtConcurrent::run(&SeenRecordStore::save, *databasePath_, std::move(changes));
        saving_.then(this, [this](bool) { settleSave(); });
    }
}

void WatchSession::settleSave() {
    if (writing_ && saving_.isFinished() && saving_.isValid()) {
        finishSave(saving_.result());
    }
}

void WatchSession::finishSave(bool ok) {
    if (!writing_) {
        return;
    }
    if (ok && writing_->whole) {
        storedScope_ = writing_->scope;
    } else if (!ok) {
        // Written again with the next change or at the end of the run.
        addNames(unsaved_, std::move(writing_->names));
    }
    writing_.reset();
}

void WatchSession::deliverFound() {
    if (active_) {
        scanner_->deliverFound();
    }
}

void WatchSession::stop() {
    // What the record counts as seen reaches the queue first: never seen, yet neither queued nor new.
    deliverFound();
    const bool paused = active_ && !disposed_;
    if (paused && scanner_->baselineDone()) {
        pausedRecord_ = scanner_->seen();
        addNames(unsaved_, scanner_->takeChangedNames());
    }
    scanner_->stop();
    active_ = false;
    folderGone_ = false;
    if (paused) {
        setMarker(false);
        saveNow(false);
    }
}

void WatchSession::userQuit() {
    setMarker(false);
}

void WatchSession::dispose() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    deliverFound();
    saving_.waitForFinished();
    settleSave();
    if (active_ || saveTimer_->isActive() || !unsaved_.isEmpty()) {
        saveNow(true);
    }
    scanner_->stop();
    active_ = false;
    scanner_->dispose();
}

void WatchSession::onFolderPresenceChanged(bool present) {
    if (!active_ || folderGone_ == !present) {
        return;
    }
    folderGone_ = !present;
    Q_EMIT folderPresenceChanged();
}

int WatchSession::otherKindCount() const {
    return scanner_->otherKindCount();
}

QStringList WatchSession::otherKindExtensions() const {
    QStringList extensions(scanner_->otherKindExtensions().begin(), scanner_->otherKindExtensions().end());
    extensions.sort();
    return extensions;
}

}  // namespace quillmora
