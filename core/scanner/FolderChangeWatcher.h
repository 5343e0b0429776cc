#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class QSocketNotifier;
class QFileSystemWatcher;

namespace quillmora {

// Wakes the scanner early: tells when something in the watch folder (or, when recursive, in any of
// its subfolders) was written and closed, created, moved in or removed. Only a hint: the poll stays
// the truth, so when the system refuses (more) watches, polling alone carries on. inotify on Linux,
// QFileSystemWatcher elsewhere.
class FolderChangeWatcher : public QObject {
    Q_OBJECT

public:
    explicit FolderChangeWatcher(QObject* parent = nullptr);
    ~FolderChangeWatcher() override;

    void watch(const QString& folder, bool recursive);
    void stop();
    // Folders being watched (for tests and the log).
    int watchedFolderCount() const { return static_cast<int>(folders_.size()); }
    // Whether every change in the tree is seen: the folder is on a local file system (the kernel is not
    // told of changes made on another machine's share), every folder of the tree has its watch, and no
    // event was lost (queue overflow). Only then may the poll slow down to a safety pass.
    bool seesEverything() const { return local_ && rootWatched_ && !refused_ && !overflowed_; }
    // Whether the file system at `path` reports its changes to this machine's kernel (not NFS, SMB,
    // FUSE and the like).
    static bool isLocalFileSystem(const QString& path);
    // The watch folder itself went away (removed, unmounted) since watch(): watch it again once back.
    bool lostFolder() const { return lostFolder_; }
    // What changed since the last call: the folders whose files changed, or the whole tree when a
    // folder itself came, went or moved, or events were lost.
    struct Changes {
        bool wholeTree = false;
        QStringList folders;
    };
    Changes takeChanges();

Q_SIGNALS:
    void changed();
    // The subfolders of a folder were added to the watch, on a worker.
    void subfoldersWatched();
    // seesEverything() changed.
    void seeingChanged();

private:
    void readEvents();
    void addTree(const QString& folder);
    void adopt(const QHash<int, QString>& added, bool refused);
    // Sets what seesEverything() reads and tells when the answer changes.
    void setHealth(bool local, bool rootWatched, bool refused, bool overflowed);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QFileSystemWatcher* fallback_ = nullptr;
    bool recursive_ = false;
    bool refusalLogged_ = false;
    QString root_;
    int rootWd_ = -1;
    bool local_ = false;
    bool rootWatched_ = false;
    bool refused_ = false;
    bool overflowed_ = false;
    bool lostFolder_ = false;
    quint64 run_ = 0;
    QHash<int, QString> folders_;  // watch descriptor -> folder
    QSet<QString> changedFolders_;
    bool treeChanged_ = false;
};

}  // namespace quillmora
