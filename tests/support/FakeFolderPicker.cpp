/*
 * Counts the call and records its arguments before failing or answering, so a test can check them
 * even when the pick throws.
 */
#include "support/FakeFolderPicker.h"

#include "ports/FolderPickerError.h"

namespace quillmora::test {

QCoro::Task<std::optional<QString>> FakeFolderPicker::pickFolder(QString startIn, QString title) {
    ++calls;
    lastStartIn = std::move(startIn);
    lastTitle = std::move(title);
    if (fail) {
        throw FolderPickerError(failureText.toStdString());
    }
    std::optional<QString> chosen = answer;  // co_return would move out of the member
    co_return chosen;
}

}  // namespace quillmora::test
