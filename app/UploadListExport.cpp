/*
 * Turns the upload queue into CSV text and saves it as one file. The coroutine hands the work to a
 * pool thread, where rows are read from the database, passed through the field escaping into a
 * shared buffer, and written out in chunks. The target changes only at the final commit, so an
 * earlier failure leaves the old file as it was.
 */
#include "app/UploadListExport.h"

#include <qcoro/qcorofuture.h>
#include <QDateTime>
#include <QSaveFile>
#include <QtConcurrent>

#include "queue/UploadQueueDatabase.h"

namespace quillmora {

QByteArray UploadListExport::field(const QString& text) {
    QString value = text;
    if (!value.isEmpty() && QStringLiteral("=+-@\t\r").contains(value.front())) {
        // The apostrophe also makes value differ from text, which forces the quotes below: =1+2
        // ends as "'=1+2".
        value.prepend(QLatin1Char('\''));
    }
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || value != text) {
        // Inner quotes are doubled before the outer pair goes on, or that pair would be doubled
        // too: a"b becomes "a""b".
        value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        value = QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value.toUtf8();
}

UploadListExport::Outcome UploadListExport::writeNow(const QString& source, const QString& target,
                                                     const Words& words) {
    Outcome outcome;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.problem = file.errorString();
        return outcome;
    }
    // The byte order mark tells spreadsheet programs the text is UTF-8.
    QByteArray text = QByteArrayLiteral("\xEF\xBB\xBF");
    const auto line = [&text](const QStringList& fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            text += (i > 0 ? "," : "") + field(fields[i]);
        }
        text += "\r\n";
    };
    line(words.headers);
    QString error;
    const bool read = UploadQueueDatabase::forEachListed(
        source,
        [&](const UploadQueueDatabase::ListedItem& item) {
            // Without a slash the index is -1 and the folder stays empty; 2024/a.jpg gives 2024.
            const qsizetype slash = item.path.lastIndexOf(QLatin1Char('/'));
            const auto state = static_cast<std::size_t>(item.status);
            // The values must keep the order of words.headers. Missing titles fall back to ids,
            // and a state beyond the array gives an empty field.
            line({item.fileName, slash > 0 ? item.path.left(slash) : QString(),
                  QString::number(item.sizeBytes), QString::fromLatin1(item.digest.toHex()),
                  item.destination ? item.destination->linkTitle.value_or(item.destination->target.linkId)
                                   : QString(),
                  item.destination && item.destination->target.albumId
                      ? item.destination->albumTitle.value_or(*item.destination->target.albumId)
                      : QString(),
                  state < words.states.size() ? words.states[state] : QString(),
                  QDateTime::fromMSecsSinceEpoch(
                      std::chrono::duration_cast<std::chrono::milliseconds>(item.updatedAt.time_since_epoch())
                          .count())
                      .toLocalTime()
                      .toString(Qt::ISODate)});
            ++outcome.files;
            // Past 1 MiB the buffer is flushed, so a long queue never sits in memory whole. A
            // failed write shows up at commit().
            if (text.size() > (1 << 20)) {
                file.write(text);
                text.clear();
            }
        },
        &error);
    if (!read) {
        file.cancelWriting();
        outcome.problem = error;
        // Rows counted before the error were never saved.
        outcome.files = 0;
        return outcome;
    }
    file.write(text);
    if (!file.commit()) {
        outcome.problem = file.errorString();
        outcome.files = 0;
    }
    return outcome;
}

QCoro::Task<UploadListExport::Outcome> UploadListExport::write(QString source, QString target, Words words) {
    auto writing = QtConcurrent::run(&UploadListExport::writeNow, source, target, words);
    co_return co_await writing;
}

}  // namespace quillmora
