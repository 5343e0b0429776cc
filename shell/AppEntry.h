#pragma once

class QWidget;

namespace quillmora {

class PlatformRegistry;

// The app's entry: builds the application root with the services the host registered.
QWidget* createAppRoot(const PlatformRegistry& registry, QWidget* parent);

}  // namespace quillmora
