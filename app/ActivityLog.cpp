/*
 * Turns events of the app into single stamped text lines and appends them to a size-bounded file
 * on a worker thread. The recorders for watching and for upload outcomes build a sentence and pass
 * it to record(), which blots out the secret, escapes the text, stamps it, queues the write and
 * then signals the line. A listener can therefore hear of a line before it is in the file, and
 * readLines() finds it for certain only after flush().
 */
#include "app/ActivityLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cerrno>
#include <cstring>

#include "common/PrivateFiles.h"

namespace quillmora {

namespace {
Q_LOGGING_CATEGORY(lcLog, "quillmora.log")
}  // namespace

namespace {

// Runs on the writer's thread, once per line. The file is opened and closed each time, so the
// writer holds no open handle across the rename at the limit.
void append(const QString& path, const QByteArray& line, qint64 maxBytes) {
    const QFileInfo current(path);
    // With a limit of 1048576, a file of 1048500 bytes and a line of 100 give 1048600, so the file
    // is moved aside first. An empty file stays, so a single line longer than the limit is still
    // written whole.
    if (!current.isSymLink() && current.size() + line.size() > maxBytes && current.size() > 0) {
        const QString older = path + QStringLiteral(".1");
        // QFile::rename does not overwrite, so the older file has to go first.
        QFile::remove(older);
        QFile::rename(path, older);
    }
    PrivateFiles::ensureFolder(current.path());
    // A link planted in the log's place is refused, never followed to append to its target.
    const int descriptor = PrivateFiles::openNoFollow(path, O_WRONLY | O_APPEND | O_CREAT);
    if (descriptor < 0) {
        const int error = errno;
        qCWarning(lcLog, "The activity log %s cannot be written: %s", qPrintable(path),
                  error == ELOOP ? "it is a symbolic link, which is not followed" : std::strerror(error));
        return;
    }
    QFile file;
    // Once open, the QFile owns the descriptor and closes it on leaving the scope; after a failed
    // open it is closed by hand.
    if (!file.open(descriptor, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return;
    }
    file.write(line);
}

QString hex(char16_t code, int digits) {
    return QString::number(code, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Control characters and line or paragraph separators would forge or hide lines (in a terminal and on
// the activity page): they are written as escapes. A line break inside a message is a blank.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Goes by UTF-16 units: the halves of a surrogate pair match no range below and pass
    // unchanged. A CR LF pair becomes two blanks.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n') {
            out.append(QLatin1Char(' '));
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            out.append(QStringLiteral("\\x") + hex(u, 2));
        } else if (u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E) ||
                   (u >= 0x2066 && u <= 0x2069)) {
            // Besides the two separators, these ranges hold the bidirectional controls, which
            // could make a line read in another order than it is stored.
            out.append(QStringLiteral("\\u") + hex(u, 4));
        } else {
            out.append(c);
        }
    }
    return out;
}

}  // namespace

ActivityLog::ActivityLog(QString path, qint64 maxBytes, QObject* parent)
    : QObject(parent), path_(std::move(path)), maxBytes_(maxBytes) {
    writer_.setMaxThreadCount(1);  // one writer: lines land in the order they were recorded
}

ActivityLog::~ActivityLog() {
    flush();
}

void ActivityLog::record(const QString& line, const QString& secret) {
    QString text = line;
    // An empty search text would make replace() insert the mark around every character.
    if (!secret.isEmpty()) {
        text.replace(secret, QStringLiteral("[key]"));
    }
    // Escaping comes after the replacement: it could alter characters of the secret, and the
    // search would then miss it.
    text = escaped(text);
    const QDateTime now = QDateTime::currentDateTime();
    // A plain local time prints no offset in ISO format; converted to a fixed offset it ends in
    // one, such as +02:00.
    const QByteArray stamped = (now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate) +
                                QLatin1Char(' ') + text + QLatin1Char('\n'))
                                   .toUtf8();
    writer_.start([path = path_, stamped, maxBytes = maxBytes_] { append(path, stamped, maxBytes); });
    Q_EMIT recorded(QString::fromUtf8(stamped).chopped(1));
}

QStringList ActivityLog::readLines(const QString& path) {
    QStringList lines;
    // The older file comes first to keep the lines in time order. One that is missing or cannot be
    // opened adds nothing.
    for (const QString& name : QStringList{path + QStringLiteral(".1"), path}) {
        QFile file;
        const int descriptor = PrivateFiles::openNoFollow(name, O_RDONLY);
        if (descriptor >= 0 &&
            file.open(descriptor, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
            lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
    }
    return lines;
}

void ActivityLog::recordWatching(const AppSettings& settings) {
    const bool album = settings.albumId && !settings.albumId->trimmed().isEmpty();
    // The values go in with one arg() call, so a "%3" within a folder name is not taken for a
    // placeholder.
    record(QStringLiteral("watching %1 (subfolders %2) for event %3%4")
               .arg(settings.watchFolder.value_or(QString()),
                    settings.includeSubfolders ? QStringLiteral("on") : QStringLiteral("off"),
                    settings.linkId.value_or(QString()),
                    album ? QStringLiteral(", album ") + *settings.albumId : QString()),
           settings.apiKey.value_or(QString()));
}

void ActivityLog::flush() {
    writer_.waitForDone();
}

void ActivityLog::recordOutcome(const UploadQueueItem& item, const std::optional<UploadTarget>& target,
                                const QString& secret) {
    // MiB, as the window counts.
    const QString size = QString::number(static_cast<double>(item.sizeBytes) / (1024.0 * 1024.0), 'f', 1);
    if (item.status == UploadStatus::Done || item.status == UploadStatus::AlreadyUploaded) {
        if (heldUp_) {
            heldUp_ = false;
            record(QStringLiteral("uploads go through again"), secret);
        }
        QString where;
        // Titles are used only when the item's stored destination is the target it went to;
        // otherwise, or where a title is absent, the id stands in.
        if (target) {
            // The names the user chose the event and album by, where the item kept them.
            const bool named = item.destination && item.destination->target == *target;
            where = QStringLiteral(" to event %1")
                        .arg(named ? item.destination->linkTitle.value_or(target->linkId) : target->linkId);
            if (target->albumId) {
                where += QStringLiteral(", album %1")
                             .arg(named ? item.destination->albumTitle.value_or(*target->albumId)
                                        : *target->albumId);
            }
        }
        const QString what = item.status == UploadStatus::Done ? QStringLiteral("uploaded %1 (%2 MiB)%3")
                                                               : QStringLiteral(
                                                                     "not sent %1 (%2 MiB): the same "
                                                                     "content went%3 before");
        record(what.arg(item.path, size, where), secret);
        return;
    }
    // Stays set through later failures, even one without a retry; the next delivered file clears
    // it and writes a single "again" line.
    heldUp_ = heldUp_ || item.nextRetryAt.has_value();
    const QString next = item.nextRetryAt
                             ? QStringLiteral("next try %1")
                                   .arg(QDateTime::fromMSecsSinceEpoch(
                                            std::chrono::floor<std::chrono::milliseconds>(*item.nextRetryAt)
                                                .time_since_epoch()
                                                .count())
                                            .toString(QStringLiteral("HH:mm:ss")))
                             : QStringLiteral("no automatic retry");
    record(QStringLiteral("failed %1 (%2 MiB; attempt %3, %4): %5")
               .arg(item.path, size)
               .arg(item.attempts)
               .arg(next, item.lastError.value_or(QString())),
           secret);
}

}  // namespace quillmora
