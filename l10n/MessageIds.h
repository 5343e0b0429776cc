/*
 * Gives a MessageKey its id string by using the key's integer value as an index, so kMessageIds
 * must keep the order of the enumerators.
 */
#pragma once

#include "l10n/MessageKey.h"

namespace quillmora {

extern const char* const kMessageIds[];

inline const char* messageId(MessageKey key) {
    return kMessageIds[static_cast<int>(key)];
}

}  // namespace quillmora
