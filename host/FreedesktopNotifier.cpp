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
// The key of the button a notification may have besides a click on it.
const QString kOwnAction = QStringLiteral("own-action");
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
    } else if (action == kOwnAction && actions_.contains(id)) {
        const std::function<void()> pressed = actions_.take(id);
        pressed();
    }
}

void FreedesktopNotifier::show(const QString& title, const QString& text, std::function<void()> fallback) {
    notify(title, text, QString(), {}, std::move(fallback));
}

void FreedesktopNotifier::showWithAction(const QString& title, const QString& text,
                                         const QString& actionLabel, std::function<void()> onAction,
                                         std::function<void()> fallback) {
    notify(title, text, actionLabel, std::move(onAction), std::move(fallback));
}

void FreedesktopNotifier::notify(const QString& title, const QString& text, const QString& actionLabel,
                                 std::function<void()> onAction, std::function<void()> fallback) {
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
    QStringList actions{QStringLiteral("default"), appName_};
    if (onAction) {
        actions << kOwnAction << actionLabel;
    }
    call << appName_ << uint(0) << desktopId_ << title << text.toHtmlEscaped() << actions << hints
         << kShownForMs;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, fallback = std::move(fallback), onAction = std::move(onAction)] {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (!reply.isError()) {
                    if (shown_.size() >= kIdsKept) {
                        shown_.clear();  // the oldest are long gone from the screen
                        actions_.clear();
                    }
                    shown_.insert(reply.value());
                    if (onAction) {
                        actions_.insert(reply.value(), onAction);
                    }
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
