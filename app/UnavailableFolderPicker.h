#pragma once

#include "ports/FolderPicker.h"

namespace quillmora {

// Stands in for a folder picker that failed to register: every call fails.
class UnavailableFolderPicker final : public FolderPicker {
public:
    QCoro::Task<Result<std::optional<QString>>> pickFolder(QString startIn, QString title) override;
};

}  // namespace quillmora
