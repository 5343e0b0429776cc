#pragma once

#include <QString>
#include <functional>

namespace quillmora {

// Port: a notification on the desktop, independent of a tray (many desktops show notifications but
// have no tray). `fallback` runs when the desktop has no notification service.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual void show(const QString& title, const QString& text, std::function<void()> fallback) = 0;
};

}  // namespace quillmora
