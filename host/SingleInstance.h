#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

namespace quillmora {

// One running app per data folder: two would watch one folder into one queue file and send every photo
// twice. The first launch holds a lock in the data folder (taken over when its holder died) and listens
// on a local socket of the user's; a later launch hands its command line over there and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one: it holds the lock and listens from now on.
    bool claim();
    // Gives `arguments` to the running app; true once it has them. Blocking, for up to `patience`:
    // the running app may be starting, its socket not yet open.
    bool handOver(const QStringList& arguments,
                  std::chrono::milliseconds patience = std::chrono::milliseconds(5000)) const;
    QString socketPath() const { return socketPath_; }

Q_SIGNALS:
    // A later launch asked for the app, with its command line.
    void activationRequested(const QStringList& arguments);

private:
    void onConnection();

    QString dataFolder_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace quillmora
