/*
 * Supplies the default batch write: each entry goes to writeText or writeBool by the type it
 * holds, one awaited before the next, so a failure leaves earlier entries written.
 */
#include "ports/PreferencesStore.h"

namespace quillmora {

QCoro::Task<void> PreferencesStore::writeAll(QList<PreferenceWrite> values) {
    for (const PreferenceWrite& write : values) {
        if (const auto* text = std::get_if<QString>(&write.value)) {
            const QString value = *text;  // a named local: never a temporary inside co_await
            co_await writeText(write.key, value);
        } else {
            const bool value = std::get<bool>(write.value);
            co_await writeBool(write.key, value);
        }
    }
}

}  // namespace quillmora
