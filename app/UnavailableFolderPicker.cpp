/*
 * Fails every pick with a FolderPickerError, which the returned task hands to its awaiter.
 */
#include "app/UnavailableFolderPicker.h"

#include "ports/FolderPickerError.h"

namespace quillmora {

QCoro::Task<std::optional<QString>> UnavailableFolderPicker::pickFolder(QString, QString) {
    throw FolderPickerError("the folder dialog is not available");
    co_return std::nullopt;
}

}  // namespace quillmora
