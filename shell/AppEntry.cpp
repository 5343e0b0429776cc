/*
 * Builds the root widget and hands it back as a plain QWidget, so the caller needs to know nothing
 * of QuillmoraApp.
 */
#include "shell/AppEntry.h"

#include "app/PlatformRegistry.h"
#include "shell/QuillmoraApp.h"

namespace quillmora {

QWidget* createAppRoot(const PlatformRegistry& registry, QWidget* parent) {
    return new QuillmoraApp(registry, parent);
}

}  // namespace quillmora
