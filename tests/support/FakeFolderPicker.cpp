#include "support/FakeFolderPicker.h"

#include "ports/FolderPickerError.h"

namespace quillmora::test {

QCoro::Task<std::optional<QString>> FakeFolderPicker::pickFolder() {
    ++calls;
    if (fail) {
        throw FolderPickerError(failureText.toStdString());
    }
    co_return answer;
}

}  // namespace quillmora::test
