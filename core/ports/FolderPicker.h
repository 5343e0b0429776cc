#pragma once

#include <qcoro/qcorotask.h>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <optional>

#include "common/Result.h"

namespace quillmora {

// Port: the native dialog for choosing a folder, opened in `startIn` with `title` on its window. Yields
// the chosen path, nothing when the user cancels, or the failure of a dialog that could not be shown.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual QCoro::Task<Result<std::optional<QString>>> pickFolder(QString startIn, QString title) = 0;

    // Where the dialog opens: the folder chosen before (or the nearest folder above it that is still
    // there), else the user's pictures, else home; never the folder the app was started from.
    static QString startFolder(const std::optional<QString>& chosen) {
        if (chosen && !chosen->isEmpty()) {
            for (QDir dir(*chosen); !dir.isRoot();
                 dir.setPath(QFileInfo(dir.absolutePath()).absolutePath())) {
                if (dir.exists()) {
                    return dir.absolutePath();
                }
            }
        }
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        return QDir(pictures).exists() ? pictures : QDir::homePath();
    }
};

}  // namespace quillmora
