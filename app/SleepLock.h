#pragma once

#include <memory>

namespace quillmora {

class SleepInhibitor;

// Keeps the computer from sleeping while files wait or upload, through the platform's inhibitor.
class SleepLock {
public:
    void setInhibitor(std::shared_ptr<SleepInhibitor> inhibitor, bool busy);
    void update(bool busy);

private:
    std::shared_ptr<SleepInhibitor> inhibitor_;
};

}  // namespace quillmora
