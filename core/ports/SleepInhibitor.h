#pragma once

namespace quillmora {

// Port: keeps the computer from going to sleep while photos are being uploaded. A venue laptop that
// suspends mid-event uploads nothing. hold() and release() may be called repeatedly; only a change
// reaches the system.
class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
    virtual void hold() = 0;
    virtual void release() = 0;
};

}  // namespace quillmora
