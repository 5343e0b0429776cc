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
    // With a button of its own (`actionLabel`); `onAction` runs when it is pressed. A desktop that
    // shows no buttons shows the notification without it.
    virtual void showWithAction(const QString& title, const QString& text, const QString& actionLabel,
                                std::function<void()> onAction, std::function<void()> fallback) {
        Q_UNUSED(actionLabel);
        Q_UNUSED(onAction);
        show(title, text, std::move(fallback));
    }
};

}  // namespace quillmora
