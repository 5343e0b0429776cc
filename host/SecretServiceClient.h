#pragma once

#include <qcoro/qcorotask.h>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QVariant>

namespace quillmora {

// One request to the Secret Service on the session bus: its method calls and prompts, every step
// bounded by the same deadline so that an unanswered prompt cannot hang the app. Failures throw
// CredentialStoreError.
class SecretServiceClient final : public QObject {
    Q_OBJECT

public:
    SecretServiceClient(QDBusConnection bus, QDeadlineTimer deadline);

    // The reply's arguments.
    QCoro::Task<QList<QVariant>> call(QString destination, QString path, QString interface, QString method,
                                      QList<QVariant> arguments = {});
    // Shows the prompt and waits for the user; its result, or an error when it was dismissed.
    QCoro::Task<QDBusVariant> prompt(QDBusObjectPath path);

Q_SIGNALS:
    // Connected to the prompt's own signal on the bus.
    void promptCompleted(bool dismissed, const QDBusVariant& result);

private:
    QDBusConnection bus_;
    QDeadlineTimer deadline_;
};

}  // namespace quillmora
