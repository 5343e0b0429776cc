/*
 * Passes the busy state on to the inhibitor, if there is one; on a swap the old one is released
 * before the new one takes over.
 */
#include "app/SleepLock.h"

#include "ports/SleepInhibitor.h"

namespace quillmora {

void SleepLock::setInhibitor(std::shared_ptr<SleepInhibitor> inhibitor, bool busy) {
    update(false);
    inhibitor_ = std::move(inhibitor);
    update(busy);
}

void SleepLock::update(bool busy) {
    if (!inhibitor_) {
        return;
    }
    if (busy) {
        inhibitor_->hold();
    } else {
        inhibitor_->release();
    }
}

}  // namespace quillmora
