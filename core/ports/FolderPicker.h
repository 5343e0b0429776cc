#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

namespace quillmora {

// Port: the native dialog for choosing a folder. Yields the chosen path, nothing when the user cancels,
// or fails with FolderPickerError.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
};

}  // namespace quillmora
