/*
 * Hands out one shared notifier, built on first use.
 */
#include "ui/ThemeNotifier.h"

namespace quillmora {

ThemeNotifier& ThemeNotifier::instance() {
    static ThemeNotifier notifier;
    return notifier;
}

}  // namespace quillmora
