#include "app/SendSlots.h"

namespace quillmora {

quint64 SendSlots::join() {
    line_.insert(++next_);
    return next_;
}

void SendSlots::leave(quint64 ticket) {
    const bool first = !line_.empty() && *line_.begin() == ticket;
    if (line_.erase(ticket) > 0 && first) {
        Q_EMIT freed();
    }
}

bool SendSlots::tryAcquire(quint64 ticket) {
    if (used_ >= capacity_ || line_.empty() || *line_.begin() != ticket) {
        return false;
    }
    line_.erase(line_.begin());
    ++used_;
    if (used_ < capacity_ && !line_.empty()) {
        // The next in line may go too; told once this one's taking is through.
        QMetaObject::invokeMethod(this, &SendSlots::freed, Qt::QueuedConnection);
    }
    return true;
}

void SendSlots::release() {
    if (used_ > 0) {
        --used_;
        Q_EMIT freed();
    }
}

}  // namespace quillmora
