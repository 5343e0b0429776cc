#pragma once

#include <QObject>
#include <set>
#include <utility>

namespace quillmora {

// The files being sent, by device and inode: a rename keeps both. An upload of a file already on its
// way under another name waits until that one is recorded, so that the ledger tells it went.
class SendingFiles : public QObject {
    Q_OBJECT

public:
    using Key = std::pair<quint64, quint64>;

    using QObject::QObject;

    bool contains(const Key& file) const { return files_.contains(file); }
    void add(const Key& file) { files_.insert(file); }
    // Once the upload's outcome is recorded.
    void remove(const Key& file);

Q_SIGNALS:
    void removed();

private:
    std::multiset<Key> files_;
};

}  // namespace quillmora
