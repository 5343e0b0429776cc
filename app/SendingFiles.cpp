/*
 * Each removal erases a single entry, so a key added twice stays listed until removed twice.
 */
#include "app/SendingFiles.h"

namespace quillmora {

void SendingFiles::remove(const Key& file) {
    const auto found = files_.find(file);
    if (found != files_.end()) {
        files_.erase(found);
        Q_EMIT removed();
    }
}

}  // namespace quillmora
