#pragma once

#include <QMap>
#include <QStringList>
#include <QVariant>

#include "ports/PreferencesStore.h"

namespace quillmora::test {

// In-memory preferences that record every write and can be told to fail.
class FakePreferencesStore final : public PreferencesStore {
public:
    QMap<QString, QVariant> values;
    QStringList writes;  // keys in the order written
    bool failOpen = false;
    QString failWriteOfKey;  // a write of this key fails
    int opens = 0;

    QCoro::Task<Result<void>> open() override;
    std::optional<QString> readText(const QString& key) override;
    std::optional<bool> readBool(const QString& key) override;
    bool containsKey(const QString& key) override;
    QCoro::Task<Result<void>> writeText(QString key, QString value) override;
    QCoro::Task<Result<void>> writeBool(QString key, bool value) override;
    QCoro::Task<Result<void>> remove(QString key) override;
};

}  // namespace quillmora::test
