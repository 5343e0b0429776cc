#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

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
    // Whether this version (size and time) went to the target under any path. A sweep: for the rare
    // file that vanished from its path.
    bool containsVersionAnywhere(const UploadTarget& target, Version version) const;
    void record(const QByteArray& localPath, const UploadTarget& target, Version version);
    int size() const { return static_cast<int>(versions_.size()); }
    // Adds what `other` knows and this does not; a version this holds for a path stays.
    void merge(const UploadLedger& other);

    // What was sent, by content: a file of the same size and digest is a copy of one sent already.
    void recordContent(const UploadTarget& target, qint64 sizeBytes, const QByteArray& digest);
    // Whether anything of this size went to the target: only then is a file worth reading for its digest.
    bool hasContentOfSize(const UploadTarget& target, qint64 sizeBytes) const;
    bool containsContent(const UploadTarget& target, qint64 sizeBytes, const QByteArray& digest) const;

private:
    static QByteArray contentKeyOf(const UploadTarget& target, qint64 sizeBytes);

    QHash<QByteArray, Version> versions_;
    // By target and size: the digests sent.
    QHash<QByteArray, QList<QByteArray>> contents_;
};

}  // namespace quillmora
