#include "app/UploadUrlPrefetch.h"

#include "app/UploadJob.h"
#include "ports/PhotoService.h"
#include "queue/UploadQueueRepository.h"

namespace quillmora {

UploadUrlPrefetch::UploadUrlPrefetch(UploadQueueRepository& queue, PhotoService& service,
                                     SettingsSource settings, QObject* parent)
    : QObject(parent), queue_(queue), service_(service), settings_(std::move(settings)) {}

void UploadUrlPrefetch::askAhead(const Taken& taken) {
    if (!askingFor_.isEmpty()) {
        return;
    }
    const std::optional<UploadQueueItem> next = queue_.nextQueuedItem(taken);
    const AppSettings settings = settings_();
    const std::optional<UploadTarget> target = next ? UploadJob::targetOf(*next, settings) : std::nullopt;
    if (!target || !next->uploadUrl.isEmpty()) {
        return;
    }
    askingFor_ = next->id;
    auto asking = service_.uploadUrl(*settings.apiKey, target->linkId, target->albumId, next->fileName,
                                     next->modifiedMs);
    QCoro::connect(std::move(asking), this, [this, target](const Result<UploadUrlResponse>& answer) {
        const QString id = std::exchange(askingFor_, QString());
        // On a failure its own turn asks again, and says what went wrong if it goes wrong again. Kept
        // only for the item as it was asked for: still waiting (or its upload waiting for this URL),
        // without a URL, going to that target.
        const std::optional<UploadQueueItem> now = queue_.item(id);
        if (answer && now &&
            (now->status == UploadStatus::Queued || now->status == UploadStatus::Uploading) &&
            now->uploadUrl.isEmpty() && UploadJob::targetOf(*now, settings_()) == target) {
            queue_.setUploadUrl(id, answer.value().uploadUrl.toString(QUrl::FullyEncoded));
        }
        Q_EMIT ended();
    });
}

}  // namespace quillmora
