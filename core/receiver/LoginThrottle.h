#pragma once

#include <QHash>
#include <QString>
#include <chrono>

#include "common/Clock.h"

namespace quillmora {

// Failed logins per address: each failure's answer comes later than the one before, and an address
// that fails too often in a while is shut out for a while, so a password cannot be guessed from the
// venue's network.
class LoginThrottle {
public:
    struct Limits {
        int failuresBeforeLockout = 5;
        std::chrono::milliseconds window{std::chrono::minutes(10)};
        std::chrono::milliseconds lockout{std::chrono::minutes(15)};
        std::chrono::milliseconds delayPerFailure{std::chrono::seconds(1)};
        std::chrono::milliseconds longestDelay{std::chrono::seconds(5)};
    };

    explicit LoginThrottle(Limits limits) : limits_(limits) {}

    bool lockedOut(const QString& address, SteadyPoint now) const;
    // Records a failure; answers how long its answer waits.
    std::chrono::milliseconds failed(const QString& address, SteadyPoint now);
    void succeeded(const QString& address) { records_.remove(address); }

private:
    struct Record {
        int failures = 0;
        SteadyPoint first{};
        SteadyPoint lockedUntil{};
    };

    Limits limits_;
    QHash<QString, Record> records_;
};

}  // namespace quillmora
