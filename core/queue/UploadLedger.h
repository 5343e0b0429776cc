#pragma once

#include <QByteArray>
#include <QHash>

#include "queue/UploadTarget.h"

namespace quillmora {

// The file versions that reached each target: one entry per file path and target, holding the size
// and modification time of the version last uploaded there. A version in it is never uploaded to that
// target again; a changed file (another size or time) is a new version.
class UploadLedger {
public:
    struct Version {
        qint64 sizeBytes = 0;
        qint64 modifiedMs = 0;
        bool operator==(const Version&) const = default;
    };

    static QByteArray keyOf(const QByteArray& localPath, const UploadTarget& target);

    bool contains(const QByteArray& localPath, const UploadTarget& target, Version version) const;
    void record(const QByteArray& localPath, const UploadTarget& target, Version version);
    void insert(const QByteArray& key, Version version) { versions_.insert(key, version); }
    int size() const { return static_cast<int>(versions_.size()); }

private:
    QHash<QByteArray, Version> versions_;
};

}  // namespace quillmora
