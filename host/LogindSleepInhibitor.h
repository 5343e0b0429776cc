#pragma once

#include <QObject>
#include <QString>

#include "ports/SleepInhibitor.h"

namespace quillmora {

// Keeps the machine awake through systemd-logind: Inhibit("sleep:idle", …, "block") on the system
// bus hands back a file descriptor that holds the lock until it is closed. Asynchronous; where there
// is no logind (no system bus, a container), it says so once in the log and does nothing.
class LogindSleepInhibitor : public QObject, public SleepInhibitor {
    Q_OBJECT

public:
    explicit LogindSleepInhibitor(QString why, QObject* parent = nullptr);
    ~LogindSleepInhibitor() override;

    void hold() override;
    void release() override;
    bool holding() const { return fd_ >= 0; }

private:
    void closeLock();

    QString why_;
    bool wanted_ = false;
    bool asking_ = false;
    bool unavailableLogged_ = false;
    int fd_ = -1;
};

}  // namespace quillmora
