#pragma once

#include <QHash>
#include <QObject>
#include <QString>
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

Q_SIGNALS:
    void changed();
    // The subfolders of a folder were added to the watch, on a worker.
    void subfoldersWatched();

private:
    void readEvents();
    void addTree(const QString& folder);
    void adopt(const QHash<int, QString>& added, bool refused);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QFileSystemWatcher* fallback_ = nullptr;
    bool recursive_ = false;
    bool refusalLogged_ = false;
    quint64 run_ = 0;
    QHash<int, QString> folders_;  // watch descriptor -> folder
};

}  // namespace quillmora
