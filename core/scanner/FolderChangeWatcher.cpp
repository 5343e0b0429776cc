#include "scanner/FolderChangeWatcher.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QtConcurrent>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace quillmora {

namespace {
Q_LOGGING_CATEGORY(lcScanner, "quillmora.scanner")
}  // namespace

namespace {

#ifdef Q_OS_LINUX
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                             IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

struct Added {
    QHash<int, QString> folders;
    bool refused = false;  // the system's watch limit was reached
};

// Blocking (lists folders): runs on a worker. inotify_add_watch may be called from any thread.
Added addWatches(int fd, const QString& root, bool recursive) {
    Added added;
    auto add = [&](const QString& folder) {
        const int wd = inotify_add_watch(fd, QFile::encodeName(folder).constData(), kEvents);
        if (wd >= 0) {
            added.folders.insert(wd, folder);
        } else if (errno == ENOSPC || errno == ENOMEM) {
            added.refused = true;
        }
        return wd >= 0;
    };
    if (!add(root) || !recursive) {
        return added;
    }
    // Hidden folders are not scanned, so not watched either (a trash can take thousands of watches).
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext() && !added.refused) {
        add(it.next());
    }
    return added;
}
#endif

}  // namespace

FolderChangeWatcher::FolderChangeWatcher(QObject* parent) : QObject(parent) {}

FolderChangeWatcher::~FolderChangeWatcher() {
    stop();
}

bool FolderChangeWatcher::isLocalFileSystem(const QString& path) {
#ifdef Q_OS_LINUX
    struct statfs status {};
    if (::statfs(QFile::encodeName(path).constData(), &status) != 0) {
        return false;
    }
    // Network and user-space file systems: changes made elsewhere never reach this kernel's inotify.
    switch (static_cast<unsigned long>(status.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x65735546UL:  // FUSE (sshfs, rclone, gvfs, …)
        case 0x73757245UL:  // Coda
        case 0x5346414FUL:  // AFS
        case 0x6B414653UL:  // kAFS
        case 0x01021997UL:  // 9P
        case 0x00C36400UL:  // Ceph
        case 0x47504653UL:  // GPFS
        case 0x013111A8UL:  // IBRIX
        case 0x0BD00BD0UL:  // Lustre
        case 0x7461636FUL:  // OCFS2
        case 0x564C4D57UL:  // vmhgfs
        case 0x786F4256UL:  // vboxsf
            return false;
        default:
            return true;
    }
#else
    Q_UNUSED(path);
    return false;  // QFileSystemWatcher alone does not see below the folder
#endif
}

void FolderChangeWatcher::setHealth(bool local, bool rootWatched, bool refused, bool overflowed) {
    const bool before = seesEverything();
    local_ = local;
    rootWatched_ = rootWatched;
    refused_ = refused;
    overflowed_ = overflowed;
    if (seesEverything() != before) {
        qCInfo(lcScanner, "Folder changes are %s",
               seesEverything() ? "seen as they happen: a safety pass replaces the quick poll"
                                : "not all seen: the folder is polled again");
        Q_EMIT seeingChanged();
    }
}

void FolderChangeWatcher::watch(const QString& folder, bool recursive) {
    stop();
    recursive_ = recursive;
    root_ = folder;
#ifdef Q_OS_LINUX
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        qCInfo(lcScanner, "Folder changes are found by polling alone: no change notifications (%s)",
               strerror(errno));
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FolderChangeWatcher::readEvents);
    addTree(folder);
#else
    fallback_ = new QFileSystemWatcher(this);
    fallback_->addPath(folder);
    connect(fallback_, &QFileSystemWatcher::directoryChanged, this, &FolderChangeWatcher::changed);
#endif
}

void FolderChangeWatcher::stop() {
    ++run_;
    rootWd_ = -1;
    lostFolder_ = false;
    setHealth(false, false, false, false);
    delete notifier_;
    notifier_ = nullptr;
    delete fallback_;
    fallback_ = nullptr;
#ifdef Q_OS_LINUX
    if (fd_ >= 0) {
        ::close(fd_);  // drops every watch of this descriptor
    }
#endif
    fd_ = -1;
    folders_.clear();
    changedFolders_.clear();
    treeChanged_ = false;
}

FolderChangeWatcher::Changes FolderChangeWatcher::takeChanges() {
    Changes changes{treeChanged_ || !seesEverything(), changedFolders_.values()};
    changedFolders_.clear();
    treeChanged_ = false;
    return changes;
}

void FolderChangeWatcher::addTree(const QString& folder) {
#ifdef Q_OS_LINUX
    QPointer<FolderChangeWatcher> self(this);
    const quint64 run = run_;
    const int fd = fd_;
    const bool recursive = recursive_;
    // The descriptor stays open while this run lasts; a stop meanwhile makes the result unheard (and
    // closing the descriptor dropped whatever was added).
    auto future = QtConcurrent::run([fd, folder, recursive] { return addWatches(fd, folder, recursive); });
    auto* watcher = new QFutureWatcher<Added>(this);
    connect(watcher, &QFutureWatcher<Added>::finished, this, [self, watcher, run] {
        watcher->deleteLater();
        if (self && self->run_ == run) {
            const Added added = watcher->result();
            self->adopt(added.folders, added.refused);
        }
    });
    watcher->setFuture(future);
#else
    Q_UNUSED(folder);
#endif
}

void FolderChangeWatcher::adopt(const QHash<int, QString>& added, bool refused) {
    for (auto it = added.begin(); it != added.end(); ++it) {
        folders_.insert(it.key(), it.value());
        if (it.value() == root_ && rootWd_ < 0) {
            rootWd_ = it.key();
        }
    }
    setHealth(isLocalFileSystem(root_), rootWd_ >= 0, refused_ || refused, overflowed_);
    if (refused && !refusalLogged_) {
        refusalLogged_ = true;
        qCInfo(lcScanner,
               "The system allows no more folder watches (fs.inotify.max_user_watches): changes in some "
               "subfolders are found by polling alone");
    }
    Q_EMIT subfoldersWatched();
}

void FolderChangeWatcher::readEvents() {
#ifdef Q_OS_LINUX
    alignas(inotify_event) char buffer[16 * 1024];
    bool any = false;
    while (true) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            any = true;
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: from now on the poll is the only truth.
                setHealth(local_, rootWatched_, refused_, true);
                treeChanged_ = true;
                continue;
            }
            // A file's change is its folder's; anything else (a folder made, removed or moved, a
            // watch's own folder gone) may touch the tree below it.
            if (!(event->mask & (IN_ISDIR | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) &&
                folders_.contains(event->wd)) {
                changedFolders_.insert(folders_.value(event->wd));
            } else {
                treeChanged_ = true;
            }
            if (event->mask & IN_IGNORED) {
                folders_.remove(event->wd);
                if (event->wd == rootWd_) {
                    rootWd_ = -1;
                    lostFolder_ = true;  // the folder itself went away: polling finds it when it is back
                    setHealth(local_, false, refused_, overflowed_);
                }
                continue;
            }
            const bool newFolder = (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO));
            if (newFolder && recursive_ && event->len > 0 && event->name[0] != '.' &&
                folders_.contains(event->wd)) {
                addTree(folders_.value(event->wd) + QLatin1Char('/') + QFile::decodeName(event->name));
            }
        }
    }
    if (any) {
        Q_EMIT changed();
    }
#endif
}

}  // namespace quillmora
