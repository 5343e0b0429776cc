#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "scanner/ScanConfig.h"

namespace quillmora {

// The entry names of every folder a pass walks, one digest per folder. Reading them costs one directory
// read per folder and no status query per file: on a network or FUSE mount, where every status query is
// a round trip, that is a small part of a pass. Two readings tell which folders gained or lost a name.
// Runs on a worker thread: it touches nothing but its arguments.
class FolderNames {
public:
    // The folders a pass over `config` walks, with the same rules (hidden folders left out, links not
    // followed); nothing when the watch folder itself cannot be read.
    static std::optional<FolderNames> read(const ScanConfig& config);
    // The folders whose names differ from `before`; nothing when a folder came or went.
    std::optional<QStringList> changedSince(const FolderNames& before) const;
    qsizetype folderCount() const { return digests_.size(); }

private:
    QHash<QString, quint64> digests_;  // the folder's path -> its names' digest
};

}  // namespace quillmora
