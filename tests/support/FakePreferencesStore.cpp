#include "support/FakePreferencesStore.h"

#include <qcoro/qcorotimer.h>
#include <QTimer>

#include "ports/PreferencesStoreError.h"

namespace quillmora::test {

namespace {
// Every call really suspends, as the real store's persistence does.
QCoro::Task<void> yieldOnce() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}
}  // namespace

QCoro::Task<void> FakePreferencesStore::open() {
    co_await yieldOnce();
    ++opens;
    if (failOpen) {
        throw PreferencesStoreError("open failed");
    }
}

std::optional<QString> FakePreferencesStore::readText(const QString& key) {
    if (failReads) {
        throw PreferencesStoreError("read failed");
    }
    if (!values.contains(key)) {
        return std::nullopt;
    }
    return values.value(key).toString();
}

std::optional<bool> FakePreferencesStore::readBool(const QString& key) {
    if (failReads) {
        throw PreferencesStoreError("read failed");
    }
    const QVariant value = values.value(key);
    if (value.typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return value.toBool();
}

bool FakePreferencesStore::containsKey(const QString& key) {
    return values.contains(key);
}

QCoro::Task<void> FakePreferencesStore::writeText(const QString& key, const QString& value) {
    co_await yieldOnce();
    if (key == failWriteOfKey) {
        throw PreferencesStoreError("write failed");
    }
    values.insert(key, value);
    writes.append(key);
}

QCoro::Task<void> FakePreferencesStore::writeBool(const QString& key, bool value) {
    co_await yieldOnce();
    if (key == failWriteOfKey) {
        throw PreferencesStoreError("write failed");
    }
    values.insert(key, value);
    writes.append(key);
}

QCoro::Task<void> FakePreferencesStore::remove(const QString& key) {
    co_await yieldOnce();
    if (key == failWriteOfKey) {
        throw PreferencesStoreError("write failed");
    }
    values.remove(key);
    writes.append(QStringLiteral("remove:") + key);
}

}  // namespace quillmora::test
