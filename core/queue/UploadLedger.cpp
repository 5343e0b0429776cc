/*
 * Remembers in memory what reached each target, in two hashes: file versions by path and target,
 * and content digests by target and size. Both kinds of key join their parts with NUL bytes.
 * hasContentOfSize needs no digest and can be asked before containsContent, which does; merge
 * folds in another ledger without overwriting versions held here.
 */
#include "queue/UploadLedger.h"

namespace quillmora {

QByteArray UploadLedger::keyOf(const QByteArray& localPath, const UploadTarget& target) {
    // NUL cannot occur in a path, so the parts cannot run into each other.
    QByteArray key = localPath;
    key += '\0';
    key += target.linkId.toUtf8();
    key += '\0';
    key += target.albumId.value_or(QString()).toUtf8();
    return key;
}

bool UploadLedger::contains(const QByteArray& localPath, const UploadTarget& target, Version version) const {
    const auto found = versions_.constFind(keyOf(localPath, target));
    return found != versions_.constEnd() && *found == version;
}

bool UploadLedger::containsVersionAnywhere(const UploadTarget& target, Version version) const {
    // With an empty path the key is NUL, link, NUL, album. The leading NUL makes the link match
    // whole: link 7 does not match a key that holds link 17.
    const QByteArray suffix = keyOf(QByteArray(), target);
    for (auto it = versions_.constBegin(); it != versions_.constEnd(); ++it) {
        if (it.value() == version && it.key().endsWith(suffix)) {
            return true;
        }
    }
    return false;
}

void UploadLedger::record(const QByteArray& localPath, const UploadTarget& target, Version version) {
    versions_.insert(keyOf(localPath, target), version);
}

void UploadLedger::merge(const UploadLedger& other) {
    for (auto it = other.versions_.constBegin(); it != other.versions_.constEnd(); ++it) {
        if (!versions_.contains(it.key())) {
            versions_.insert(it.key(), it.value());
        }
    }
    for (auto it = other.contents_.constBegin(); it != other.contents_.constEnd(); ++it) {
        // Digests are joined as a set, so merging the same ledger twice adds nothing.
        QList<QByteArray>& digests = contents_[it.key()];
        for (const QByteArray& digest : it.value()) {
            if (!digests.contains(digest)) {
                digests.append(digest);
            }
        }
    }
}

QByteArray UploadLedger::contentKeyOf(const UploadTarget& target, qint64 sizeBytes) {
    QByteArray key = target.linkId.toUtf8();
    key += '\0';
    key += target.albumId.value_or(QString()).toUtf8();
    key += '\0';
    key += QByteArray::number(sizeBytes);
    return key;
}

void UploadLedger::recordContent(const UploadTarget& target, qint64 sizeBytes, const QByteArray& digest) {
    // An empty digest is not stored, so hasContentOfSize answers true only where there is a digest
    // to compare.
    if (digest.isEmpty()) {
        return;
    }
    QList<QByteArray>& digests = contents_[contentKeyOf(target, sizeBytes)];
    if (!digests.contains(digest)) {
        digests.append(digest);
    }
}

bool UploadLedger::hasContentOfSize(const UploadTarget& target, qint64 sizeBytes) const {
    return contents_.contains(contentKeyOf(target, sizeBytes));
}

bool UploadLedger::containsContent(const UploadTarget& target, qint64 sizeBytes,
                                   const QByteArray& digest) const {
    return !digest.isEmpty() && contents_.value(contentKeyOf(target, sizeBytes)).contains(digest);
}

}  // namespace quillmora
