/*
 * Sends D-Bus method calls and runs Secret Service prompts as coroutines, all against one deadline
 * set at construction. call() gives each message only the time still left, and prompt() uses
 * call() to show a prompt, then waits for its Completed signal, relayed through promptCompleted.
 * Since the deadline is never renewed, an instance serves a single request.
 */
#include "host/SecretServiceClient.h"

#include <qcoro/qcorosignal.h>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <chrono>

#include "settings/CredentialStoreError.h"

namespace quillmora {

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");

[[noreturn]] void throwTimeout() {
    throw CredentialStoreError("the system keychain did not answer in time");
}

}  // namespace

SecretServiceClient::SecretServiceClient(QDBusConnection bus, QDeadlineTimer deadline)
    : bus_(std::move(bus)), deadline_(deadline) {}

QCoro::Task<QList<QVariant>> SecretServiceClient::call(QString destination, QString path, QString interface,
                                                       QString method, QList<QVariant> arguments) {
    // With a 20 s deadline and 15 s already spent, this call gets 5000 ms. At zero no message is
    // sent at all.
    const qint64 left = deadline_.remainingTime();
    if (left == 0) {
        throwTimeout();
    }
    QDBusMessage message = QDBusMessage::createMethodCall(destination, path, interface, method);
    message.setArguments(arguments);
    // A finished call still signals, queued, so connecting after the call is safe.
    QDBusPendingCallWatcher watcher(bus_.asyncCall(message, static_cast<int>(left)));
    // The watcher lives in the coroutine frame, so it outlasts the wait and its reply can be read
    // afterwards.
    auto finished = qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_await std::move(finished);
    const QDBusMessage reply = watcher.reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // QtDBus reports an expired call as NoReply, so it is told apart from a refusal and gives
        // the same error as a deadline already passed.
        if (reply.errorName() == QLatin1StringView("org.freedesktop.DBus.Error.NoReply")) {
            throwTimeout();
        }
        throw CredentialStoreError(QStringLiteral("the system keychain refused (%1: %2)")
                                       .arg(reply.errorName(), reply.errorMessage())
                                       .toStdString());
    }
    co_return reply.arguments();
}

QCoro::Task<QDBusVariant> SecretServiceClient::prompt(QDBusObjectPath path) {
    // Listen before asking, so that an answer given at once is not missed.
    bus_.connect(kSecrets, path.path(), kPromptInterface, QStringLiteral("Completed"), this,
                 SIGNAL(promptCompleted(bool, QDBusVariant)));
    // The wait for the user is limited to what remains of the deadline, taken before the Prompt
    // call; time spent on that call counts against it.
    const auto left = std::chrono::milliseconds(std::max<qint64>(deadline_.remainingTime(), 0));
    auto completed = qCoro(this, &SecretServiceClient::promptCompleted, left);
    // The window id is unknown to a widget-less adapter; the desktop then centres the prompt.
    auto asked = call(kSecrets, path.path(), kPromptInterface, QStringLiteral("Prompt"), {QString()});
    // The reply to Prompt only says that the prompt was started; the user's answer comes later,
    // with Completed.
    co_await std::move(asked);
    const auto result = co_await std::move(completed);
    // Undone before the result is looked at, so the timeout, dismissal and success paths below all
    // leave no connection to this prompt behind.
    bus_.disconnect(kSecrets, path.path(), kPromptInterface, QStringLiteral("Completed"), this,
                    SIGNAL(promptCompleted(bool, QDBusVariant)));
    if (!result.has_value()) {
        // Take the prompt off the screen: nobody waits for it any more.
        bus_.send(QDBusMessage::createMethodCall(kSecrets, path.path(), kPromptInterface,
                                                 QStringLiteral("Dismiss")));
        throwTimeout();
    }
    // The first argument of Completed tells whether the prompt was dismissed, the second carries
    // the result, whose type depends on the operation that asked for the prompt.
    if (std::get<0>(*result)) {
        throw CredentialStoreError("the system keychain stayed locked: the prompt was dismissed");
    }
    co_return std::get<1>(*result);
}

}  // namespace quillmora
