#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <optional>
#include <utility>

#include "app/UploadProgress.h"

class QTimer;

namespace quillmora {

// The running upload's progress, speed and stall, as the status screen shows them. Shown is one upload:
// the one that reported first, until it ends. UI thread only.
class TransferMeter : public QObject {
    Q_OBJECT

public:
    explicit TransferMeter(QObject* parent = nullptr);

    std::optional<UploadProgress> current() const { return current_; }
    // An upload moved on; ignored while another one is shown.
    void report(const QString& itemId, qint64 sent, qint64 total);
    // The upload ended, however it ended.
    void end(const QString& itemId);

Q_SIGNALS:
    void changed();

private:
    static constexpr std::chrono::milliseconds kTick{1000};
    static constexpr std::chrono::milliseconds kWindow{3000};
    static constexpr std::chrono::milliseconds kStalledAfter{3000};

    void refresh();

    std::optional<UploadProgress> current_;
    QElapsedTimer clock_;
    // (ms since the upload began, bytes sent) over the last seconds, for a speed that follows a stall.
    std::deque<std::pair<qint64, qint64>> samples_;
    qint64 lastMovedMs_ = 0;
    QTimer* tick_;  // runs only while an upload is shown, so a stall shows without a report
};

}  // namespace quillmora
