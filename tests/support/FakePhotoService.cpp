/*
 * Plays the photo service from queues of answers that a test fills. Each request takes its answer
 * through next(), which falls back to success when the queue is empty. put() can also wait, and it
 * feeds the digest and the progress callback before its answer is known, so both run even for a
 * PUT that then fails.
 */
#include "support/FakePhotoService.h"

#include <qcoro/qcorotimer.h>
#include <unistd.h>

#include "common/ContentDigest.h"
#include "common/OpenedFile.h"

namespace quillmora::test {

namespace {

template <typename T>
T next(std::deque<T>& answers, const T& otherwise) {
    if (answers.empty()) {
        return otherwise;
    }
    // Copied before the pop, which destroys the queued element.
    const T answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

Failure FakePhotoService::answered(int status) {
    return Failure{Failure::kindForStatus(status), status,
                   QStringLiteral("The service answered with status code %1").arg(status)};
}

QCoro::Task<Result<QList<QuillmoraEvent>>> FakePhotoService::events(QString /*apiKey*/) {
    ++eventRequests;
    co_return next(eventAnswers, Result<QList<QuillmoraEvent>>(QList<QuillmoraEvent>()));
}

QCoro::Task<Result<UploadUrlResponse>> FakePhotoService::uploadUrl(QString /*apiKey*/, QString linkId,
                                                                   std::optional<QString> /*albumId*/,
                                                                   QString fileName, qint64 /*takenAt*/) {
    urlRequests.push_back(fileName);
    UploadUrlResponse given;
    // The running count over all requests keeps the addresses apart: asking twice for a.jpg first
    // gives /1/a.jpg, then /2/a.jpg after the link.
    given.uploadUrl = QUrl(
        QStringLiteral("https://storage.example/%1/%2/%3").arg(linkId).arg(urlRequests.size()).arg(fileName));
    co_return next(urlAnswers, Result<UploadUrlResponse>(given));
}

QCoro::Task<Result<void>> FakePhotoService::put(std::shared_ptr<const OpenedFile> file, QString path,
                                                QUrl url, Progress progress,
                                                std::shared_ptr<ContentDigest> digest,
                                                std::shared_ptr<const std::atomic<bool>> stop) {
    using namespace std::chrono_literals;
    // Sleeping between checks lets the event loop run, so a test can clear holdPuts or set the
    // stop flag. Without a stop flag only clearing holdPuts ends the wait.
    while (holdPuts && !(stop && *stop)) {
        co_await QCoro::sleepFor(5ms);
    }
    // A stopped PUT leaves before it takes from putAnswers, so that answer remains for the next
    // call.
    if (stop && *stop) {
        co_return Failure{FailureKind::UploadFailed, std::nullopt, QStringLiteral("stopped")};
    }
    QByteArray bytes(file->identity().sizeBytes, Qt::Uninitialized);
    const ssize_t read = ::pread(file->descriptor(), bytes.data(), static_cast<size_t>(bytes.size()), 0);
    // Keeps only what was read: if 100 bytes were expected and 60 came, progress reports 60 of
    // 100. A failed read leaves no bytes.
    bytes.truncate(read < 0 ? 0 : read);
    if (digest) {
        digest->add(bytes.constData(), bytes.size(), 0);
    }
    if (progress) {
        progress(bytes.size(), file->identity().sizeBytes);
    }
    Result<void> answer = next(putAnswers, Result<void>());
    if (answer) {
        puts.push_back(Put{path, url, bytes});
    }
    co_return answer;
}

}  // namespace quillmora::test
