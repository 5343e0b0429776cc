#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace quillmora {

// The list of uploads as a CSV file (RFC 4180, UTF-8): every file of the queue with its folder, size,
// content digest, event, album, state and time, for a hand-off at the end of the day. Read and
// written on a worker.
class UploadListExport {
public:
    // What the file says in the user's language: the column headers, and the state names by
    // UploadStatus.
    struct Words {
        QStringList headers;  // name, folder, size, digest, event, album, state, time
        std::array<QString, 7> states;
    };
    struct Outcome {
        int files = 0;
        std::optional<QString> problem;  // why nothing was written, in the system's words
    };
    // The queue at `source` (UploadQueueRepository::listSource) into the file at `target`, which is
    // replaced whole or not at all.
    static QCoro::Task<Outcome> write(QString source, QString target, Words words);
    // One field as a spreadsheet reads it safely: quoted where it must be, and a text that starts
    // like a formula ("=", "+", "-", "@") kept a text.
    static QByteArray field(const QString& text);

private:
    static Outcome writeNow(const QString& source, const QString& target, const Words& words);
};

}  // namespace quillmora
