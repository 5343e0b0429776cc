#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;
class QTimer;

namespace quillmora {

// One running app per data folder: two would watch one folder into one queue file and send every photo
// twice. The first launch holds a lock in the data folder (taken over when its holder died) and listens
// on a local socket of the user's; a later launch hands its command line over there and ends. A running
// app that answers on its socket is the one, whatever became of its lock: a data folder removed while
// it runs gets its lock back within kLockCheckInterval, and one that cannot be written (read-only, a
// full disk) is no other app: this one runs, kept single by its socket alone.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kLockCheckInterval{5};

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one: it holds the lock and listens from now on.
    bool claim();
    // Gives `arguments` to the running app; true once it has them. Blocking, for up to `patience`:
    // the running app may be starting, its socket not yet open.
    bool handOver(const QStringList& arguments,
                  std::chrono::milliseconds patience = std::chrono::milliseconds(5000)) const;
    QString socketPath() const { return socketPath_; }
    // Whether this process holds the lock file (false while the data folder cannot be written).
    bool holdsLock() const { return lock_ != nullptr; }

Q_SIGNALS:
    // A later launch asked for the app, with its command line.
    void activationRequested(const QStringList& arguments);

private:
    void onConnection();
    // Takes the lock; false when another process holds it. One that cannot be written is left
    // untaken (and tried again by keepLock): it is no other app.
    bool lock();
    // The lock file is where it belongs (the data folder may have been removed meanwhile).
    void keepLock();

    QString dataFolder_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    QTimer* lockCheck_ = nullptr;
    bool unwritableSaid_ = false;
};

}  // namespace quillmora
