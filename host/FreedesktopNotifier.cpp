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

const QString kService = QStringLiteral("org.freedesktop.Notifications");
constexpr int kShownForMs = 8000;

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QString appName, QString desktopId, QObject* parent)
    : QObject(parent), appName_(std::move(appName)), desktopId_(std::move(desktopId)) {
    // Only from the notification server itself (the owner of its name), and only for ids it gave us.
    QDBusConnection::sessionBus().connect(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                          kService, QStringLiteral("ActionInvoked"), this,
                                          SLOT(onActionInvoked(uint, QString)));
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString& action) {
    if (action == QLatin1StringView("default") && shown_.contains(id)) {
        Q_EMIT activated();
    }
}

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
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    // The body is markup to many servers: a file name with "<" or "&" must show as it is.
    // A click on it opens the window; servers that show actions by their label show the app's name.
    const QStringList actions{QStringLiteral("default"), appName_};
    call << appName_ << uint(0) << desktopId_ << title << text.toHtmlEscaped() << actions << hints
         << kShownForMs;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, fallback = std::move(fallback)] {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (!reply.isError()) {
                    if (shown_.size() >= kIdsKept) {
                        shown_.clear();  // the oldest are long gone from the screen
                    }
                    shown_.insert(reply.value());
                }
                if (watcher->isError()) {
                    qCInfo(lcHost) << "No desktop notification server:" << watcher->error().message();
                    if (fallback) {
                        fallback();
                    }
                }
            });
}

}  // namespace quillmora
