/*
 * Writes a folder's last listing to a binary file and reads it back. The stream holds a magic
 * number, a version, the scope, a count, then a key, size and modified time for each entry. Both
 * directions fix QDataStream to its Qt 6.4 format, so save and load have to change together, and a
 * new layout needs a new version. Both refuse a path that is a link, and load gives back a
 * complete record or none.
 */
#include "scanner/SeenListingFile.h"

#include <QDataStream>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include "common/PrivateFiles.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcRecord, "quillmora.scanner")

// QSaveFile writes through a link to its target: a link planted in the record's place is refused.
bool plantedLink(const QString& path) {
    if (!PrivateFiles::isLink(path)) {
        return false;
    }
    qCWarning(lcRecord, "The watch record %s is a symbolic link, which is neither read nor written",
              qPrintable(path));
    return true;
}

constexpr quint32 kMagic = 0x514D534C;  // "QMSL"
constexpr quint32 kVersion = 1;

}  // namespace

bool SeenListingFile::save(const QString& path, const Record& record) {
    if (plantedLink(path)) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion << record.scope << static_cast<quint64>(record.files.size());
    for (auto it = record.files.cbegin(); it != record.files.cend(); ++it) {
        out << it.key() << it->sizeBytes << it->modifiedMs;
    }
    // commit() is what puts the new file in the record's place. If the stream has failed it is not
    // reached, and QSaveFile drops its temporary file when destroyed, leaving the old record.
    return out.status() == QDataStream::Ok && file.commit();
}

std::optional<SeenListingFile::Record> SeenListingFile::load(const QString& path) {
    QFile file(path);
    if (plantedLink(path) || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    quint64 count = 0;
    Record record;
    in >> magic >> version >> record.scope >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion) {
        return std::nullopt;
    }
    // Entries are at least 20 bytes: a count beyond what the file holds is damage, not a size to reserve.
    if (count > static_cast<quint64>(file.size()) / 20) {
        return std::nullopt;
    }
    // The bound above keeps this allocation in proportion to the file: one of 2000 bytes can claim
    // 100 entries at most.
    record.files.reserve(static_cast<qsizetype>(count));
    for (quint64 i = 0; i < count; ++i) {
        QByteArray key;
        SeenFile seen;
        in >> key >> seen.sizeBytes >> seen.modifiedMs;
        if (in.status() != QDataStream::Ok) {
            return std::nullopt;
        }
        record.files.insert(key, seen);
    }
    return record;
}

}  // namespace quillmora
