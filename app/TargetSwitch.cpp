/*
 * Turns settings into a destination, counts the waiting files bound elsewhere and applies the
 * chosen outcome to them. It keeps no state: waitingNotFor() on the queue selects the files both
 * for the count and for the change.
 */
#include "app/TargetSwitch.h"

#include "queue/UploadQueueRepository.h"

namespace quillmora {

namespace {

// An unset value and an empty string both count as no value.
bool isEmpty(const std::optional<QString>& value) {
    return !value || value->isEmpty();
}

}  // namespace

std::optional<UploadDestination> TargetSwitch::destinationOf(const AppSettings& settings) {
    if (isEmpty(settings.linkId)) {
        return std::nullopt;
    }
    // Without an album id the album title is dropped too, so a leftover title does not travel with
    // an upload to the event alone.
    const bool album = !isEmpty(settings.albumId);
    return UploadDestination{UploadTarget{*settings.linkId, album ? settings.albumId : std::nullopt},
                             settings.linkTitle, album ? settings.albumTitle : std::nullopt};
}

int TargetSwitch::waitingForOtherTarget(const UploadQueueRepository& queue, const AppSettings& next) {
    const std::optional<UploadDestination> destination = destinationOf(next);
    // With no event in the settings there is no target to compare with, so the answer is 0 even
    // when files wait.
    return destination ? static_cast<int>(queue.waitingNotFor(destination->target).size()) : 0;
}

QString TargetSwitch::settle(UploadQueueRepository& queue, const std::optional<UploadDestination>& now,
                             WaitingChoice choice) {
    if (!now || choice == WaitingChoice::KeepTheirTarget) {
        return {};
    }
    // The ids are collected before anything changes, so failing items one by one does not disturb
    // the loop.
    const QStringList ids = queue.waitingNotFor(now->target);
    if (choice == WaitingChoice::MoveToNewTarget) {
        queue.retarget(ids, *now);
        return QStringLiteral("%1 waiting files moved to event %2").arg(ids.size()).arg(now->target.linkId);
    }
    for (const QString& id : ids) {
        queue.markFailed(id,
                         Failure{FailureKind::LeftBehind, std::nullopt,
                                 QStringLiteral("Not sent: the event was changed while it waited.")},
                         false);
    }
    return QStringLiteral("%1 waiting files left unsent after the event was changed").arg(ids.size());
}

}  // namespace quillmora
