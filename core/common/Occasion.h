#pragma once

#include <QFuture>
#include <QPromise>
#include <memory>

namespace quillmora {

// Something that happens now and then (an upload ended, an answer came), for coroutines to wait on:
// next() is a future that finishes the next time happened() is called, for any number of waiters. A
// QFuture rather than an awaited signal: QCoro's signal awaiter is called again by a second emission
// after the first one resumed it, on memory that is gone.
class Occasion {
public:
    QFuture<void> next();
    void happened();

private:
    std::shared_ptr<QPromise<void>> promise_;
};

}  // namespace quillmora
