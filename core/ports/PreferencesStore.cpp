/*
 * Writes a list of preferences one after another through the store's own single-value writes, for
 * stores that cannot commit several together.
 */
#include "ports/PreferencesStore.h"

namespace quillmora {

QCoro::Task<Result<void>> PreferencesStore::writeAll(QList<PreferenceWrite> values) {
    for (const PreferenceWrite& write : values) {
        Result<void> written;
        if (const auto* text = std::get_if<QString>(&write.value)) {
            const QString value = *text;  // a named local: never a temporary inside co_await
            auto writing = writeText(write.key, value);
            written = co_await std::move(writing);
        } else {
            auto writing = writeBool(write.key, std::get<bool>(write.value));
            written = co_await std::move(writing);
        }
        // The first failure ends the batch: values written before it stay written, those after it
        // are not tried.
        if (!written) {
            co_return written;
        }
    }
    co_return Result<void>();
}

}  // namespace quillmora
