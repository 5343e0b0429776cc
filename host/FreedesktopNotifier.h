#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include "ports/DesktopNotifier.h"

namespace quillmora {

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus), which GNOME, KDE, Xfce and dunst all run. Asynchronous: the UI never waits for the
// server. Where there is none, or it answers with an error, the fallback shows the message instead.
class FreedesktopNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT

public:
    // appName: shown by the server as the sender; desktopId: the desktop entry, for its icon and name.
    FreedesktopNotifier(QString appName, QString desktopId, QObject* parent = nullptr);

    void show(const QString& title, const QString& text, std::function<void()> fallback) override;
    void showWithAction(const QString& title, const QString& text, const QString& actionLabel,
                        std::function<void()> onAction, std::function<void()> fallback) override;

Q_SIGNALS:
    // One of its notifications was clicked (the server's default action): the window is wanted.
    void activated();

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);

private:
    void notify(const QString& title, const QString& text, const QString& actionLabel,
                std::function<void()> onAction, std::function<void()> fallback);

    static constexpr int kIdsKept = 64;

    QString appName_;
    QString desktopId_;
    // The ids the server gave this app's notifications: another program's clicks are not ours.
    QSet<uint> shown_;
    // The buttons of the ones shown with one, by id.
    QHash<uint, std::function<void()>> actions_;
};

}  // namespace quillmora
