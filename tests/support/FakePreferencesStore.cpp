/*
 * Keeps preferences in a map. The asynchronous calls first go round the event loop, then check for
 * a planned failure, and only then change anything, so a refused write leaves both the values and
 * the log as they were. Reads answer at once.
 */
#include "support/FakePreferencesStore.h"

#include <qcoro/qcorotimer.h>
#include <QTimer>

namespace quillmora::test {

namespace {
// Every call really suspends, as the real store's persistence does.
QCoro::Task<void> yieldOnce() {
    // A zero timer fires on a later pass of the event loop, so the caller runs on before the store
    // changes, and the loop must be running for the call to finish.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}
}  // namespace

QCoro::Task<Result<void>> FakePreferencesStore::open() {
    co_await yieldOnce();
    ++opens;
    if (failOpen) {
        co_return refused(QStringLiteral("open failed"));
    }
    co_return Result<void>();
}

std::optional<QString> FakePreferencesStore::readText(const QString& key) {
    if (!values.contains(key)) {
        return std::nullopt;
    }
    // Bools come back as text too: true reads as "true".
    return values.value(key).toString();
}

std::optional<bool> FakePreferencesStore::readBool(const QString& key) {
    const QVariant value = values.value(key);
    // No conversion here: the text "true" gives nullopt, and so does a missing key.
    if (value.typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return value.toBool();
}

bool FakePreferencesStore::containsKey(const QString& key) {
    return values.contains(key);
}

QCoro::Task<Result<void>> FakePreferencesStore::writeText(QString key, QString value) {
    co_await yieldOnce();
    if (key == failWriteOfKey) {
        co_return refused(QStringLiteral("write failed"));
    }
    values.insert(key, value);
    writes.append(key);
    co_return Result<void>();
}

QCoro::Task<Result<void>> FakePreferencesStore::writeBool(QString key, bool value) {
    co_await yieldOnce();
    if (key == failWriteOfKey) {
        co_return refused(QStringLiteral("write failed"));
    }
    values.insert(key, value);
    writes.append(key);
    co_return Result<void>();
}

QCoro::Task<Result<void>> FakePreferencesStore::remove(QString key) {
    co_await yieldOnce();
    if (key == failWriteOfKey) {
        co_return refused(QStringLiteral("write failed"));
    }
    values.remove(key);
    // The prefix tells removals from writes, and a key that was not there is logged as well.
    writes.append(QStringLiteral("remove:") + key);
    co_return Result<void>();
}

}  // namespace quillmora::test
