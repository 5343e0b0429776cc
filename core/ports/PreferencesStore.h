#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

#include "common/Result.h"

namespace quillmora {

struct PreferenceWrite {
    QString key;
    std::variant<QString, bool> value;
};

// Port: the per-user key-value preferences store. Reads are served from memory once the store is open;
// opening and writing fail as values, their detail saying why. Keys and values by value: a write may
// outlive the caller's temporaries.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    virtual QCoro::Task<Result<void>> open() = 0;
    virtual std::optional<QString> readText(const QString& key) = 0;
    // Absent for a missing key, and for a stored value that is not a boolean.
    virtual std::optional<bool> readBool(const QString& key) = 0;
    virtual bool containsKey(const QString& key) = 0;
    // Visible to reads at once; completes once persisted.
    virtual QCoro::Task<Result<void>> writeText(QString key, QString value) = 0;
    virtual QCoro::Task<Result<void>> writeBool(QString key, bool value) = 0;
    // The key is gone from the store (and its file) once this completes.
    virtual QCoro::Task<Result<void>> remove(QString key) = 0;
    // All of them as one record: a store that can commits them together (the default writes them one
    // after another).
    virtual QCoro::Task<Result<void>> writeAll(QList<PreferenceWrite> values);

    // The failure of an access the store could not make.
    static Failure refused(const QString& why) { return Failure{FailureKind::Other, std::nullopt, why}; }
};

}  // namespace quillmora
