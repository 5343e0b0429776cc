/*
 * Holds a logind sleep lock as an open file descriptor. wanted_ records the caller's latest wish,
 * asking_ a request in flight, and fd_ the lock itself. hold() sends the request, and the reply
 * handler either keeps a duplicate descriptor or closes it at once if release() came in between.
 */
#include "host/LogindSleepInhibitor.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDebug>
#include <QLoggingCategory>

namespace quillmora {

namespace {
Q_LOGGING_CATEGORY(lcHost, "quillmora.host")
}  // namespace

LogindSleepInhibitor::LogindSleepInhibitor(QString why, QObject* parent)
    : QObject(parent), why_(std::move(why)) {}

LogindSleepInhibitor::~LogindSleepInhibitor() {
    closeLock();
}

void LogindSleepInhibitor::hold() {
    wanted_ = true;
    // At most one lock or request exists. After hold, release, hold during one request, the
    // pending reply serves the last call.
    if (fd_ >= 0 || asking_) {
        return;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        if (!unavailableLogged_) {
            unavailableLogged_ = true;
            qCInfo(lcHost, "No system bus: the computer may sleep while uploading");
        }
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("QuillMora Folder Uploader") << why_
         << QStringLiteral("block");
    asking_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        // Cleared before the error check, so a later hold() can ask again after a failure.
        asking_ = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
        if (reply.isError()) {
            if (!unavailableLogged_) {
                unavailableLogged_ = true;
                qCInfo(lcHost, "The computer may sleep while uploading: %s",
                       qPrintable(reply.error().message()));
            }
            return;
        }
        // The reply's descriptor closes with it: keep a duplicate of our own.
        fd_ = ::dup(reply.value().fileDescriptor());
        if (!wanted_) {
            closeLock();  // released while the answer was on its way
        }
    });
}

void LogindSleepInhibitor::release() {
    // A request in flight is not cancelled; this flag makes its handler close the lock on arrival.
    wanted_ = false;
    closeLock();
}

void LogindSleepInhibitor::closeLock() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Resetting prevents a second close from hitting a reused descriptor number.
        fd_ = -1;
    }
}

}  // namespace quillmora
