#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

#include "settings/AppSettings.h"

class QTimer;

namespace quillmora {

class UploadQueueRepository;

// Photos rated below the picks go once their rating says so. Their sidecars are looked at now and
// then (a culling tool rewrites those, not the photo); a photo rewritten is a new version, found by
// the scanner. Looks only while watching and while any photo is not picked. UI thread only; the files
// are read on a worker.
class PickWatch : public QObject {
    Q_OBJECT

public:
    using SettingsSource = std::function<AppSettings()>;
    using RootSource = std::function<QByteArray()>;
    static constexpr std::chrono::seconds kInterval{2};
    static constexpr int kWindow = 512;

    PickWatch(UploadQueueRepository& queue, SettingsSource settings, RootSource root,
              QObject* parent = nullptr);

    void setInterval(std::chrono::milliseconds interval);
    void setWatching(bool watching);

Q_SIGNALS:
    // Photos whose rating now says they go are waiting for their file again.
    void picked();

private:
    void update();
    void look();

    UploadQueueRepository& queue_;
    SettingsSource settings_;
    RootSource root_;
    QTimer* timer_;
    bool watching_ = false;
    bool looking_ = false;
    // By item id: what its sidecars were when last looked at.
    QHash<QString, QByteArray> seen_;
};

}  // namespace quillmora
