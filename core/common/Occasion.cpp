#include "common/Occasion.h"

namespace quillmora {

QFuture<void> Occasion::next() {
    if (!promise_) {
        promise_ = std::make_shared<QPromise<void>>();
        promise_->start();
    }
    return promise_->future();
}

void Occasion::happened() {
    if (promise_) {
        const std::shared_ptr<QPromise<void>> finished = std::move(promise_);
        finished->finish();  // the waiters of this time; later ones wait for the next
    }
}

}  // namespace quillmora
