#pragma once

#include <QObject>
#include <set>

namespace quillmora {

// How many uploads may send at once, given in the order their jobs started (the queue's): a photo
// whose copy takes longer than the file behind it still goes first. A job made ready ahead of its
// turn waits here for a PUT to end, so that the next copy is ready by then and the link never waits.
class SendSlots : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Lowered, the PUTs under way finish; no new one starts until they are fewer.
    void setCapacity(int capacity) { capacity_ = capacity; }
    bool isFull() const { return used_ >= capacity_; }
    // A job joins the line when it starts; it leaves when it took a slot or ended without one.
    quint64 join();
    void leave(quint64 ticket);
    // A slot, when one is free and no job that started earlier still waits for one.
    bool tryAcquire(quint64 ticket);
    void release();

Q_SIGNALS:
    // A slot came free, or the line moved: whoever waits looks again.
    void freed();

private:
    int capacity_ = 1;
    int used_ = 0;
    quint64 next_ = 0;
    std::set<quint64> line_;
};

}  // namespace quillmora
