/*
 * Sends a Notify call over the session bus and returns without waiting for the answer. The
 * fallback runs at once when the bus is not connected, or later from the event loop when the reply
 * is an error; a successful reply needs no further work. The watcher belongs to the notifier, so
 * destroying the notifier first means a pending fallback never runs.
 */
#include "host/FreedesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QLoggingCategory>
#include <QVariantMap>

namespace quillmora {

namespace {
Q_LOGGING_CATEGORY(lcHost, "quillmora.host")
}  // namespace

namespace {

// Serves as both the bus name and the interface name.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
constexpr int kShownForMs = 8000;

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QString appName, QString desktopId, QObject* parent)
    : QObject(parent), appName_(std::move(appName)), desktopId_(std::move(desktopId)) {}

void FreedesktopNotifier::show(const QString& title, const QString& text, std::function<void()> fallback) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (fallback) {
            fallback();
        }
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/Notifications"), kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopId_);
    // The urgency hint must travel as a D-Bus byte; a plain int would be sent with another type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    // The body is markup to many servers: a file name with "<" or "&" must show as it is.
    call << appName_ << uint(0) << desktopId_ << title << text.toHtmlEscaped() << QStringList() << hints
         << kShownForMs;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, fallback = std::move(fallback)] {
        // Deferred, because the watcher is still emitting its signal here.
        watcher->deleteLater();
        if (watcher->isError()) {
            qCInfo(lcHost) << "No desktop notification server:" << watcher->error().message();
            if (fallback) {
                fallback();
            }
        }
    });
}

}  // namespace quillmora
