#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "settings/AppSettings.h"

namespace quillmora {

class PhotoService;
class UploadQueueRepository;
struct UploadQueueItem;

// While a PUT runs, the upload URL of the next queued item is asked for, so that its turn does not wait
// for that round trip; one at a time. UI thread only.
class UploadUrlPrefetch : public QObject {
    Q_OBJECT

public:
    using SettingsSource = std::function<AppSettings()>;
    using Taken = std::function<bool(const UploadQueueItem&)>;

    UploadUrlPrefetch(UploadQueueRepository& queue, PhotoService& service, SettingsSource settings,
                      QObject* parent = nullptr);

    // For the next queued item no upload took (`taken`), unless it has a URL or one is being asked for.
    void askAhead(const Taken& taken);
    // Its upload waits for the answer: one request per file, never a second beside it.
    bool isAskingFor(const QString& itemId) const { return !askingFor_.isEmpty() && askingFor_ == itemId; }

Q_SIGNALS:
    // The answer came (kept when still of use), or did not.
    void ended();

private:
    UploadQueueRepository& queue_;
    PhotoService& service_;
    SettingsSource settings_;
    QString askingFor_;
};

}  // namespace quillmora
