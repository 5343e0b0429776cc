#pragma once

#include <QPointer>
#include <QWidget>

#include "ports/FolderPicker.h"

namespace quillmora {

// The system's folder dialog, opened window-modal without a nested event loop.
class QFileDialogFolderPicker final : public FolderPicker {
public:
    explicit QFileDialogFolderPicker(QWidget* parentWindow = nullptr);

    QCoro::Task<Result<std::optional<QString>>> pickFolder(QString startIn, QString title) override;

private:
    QPointer<QWidget> parentWindow_;
};

}  // namespace quillmora
