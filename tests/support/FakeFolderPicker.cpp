#include "support/FakeFolderPicker.h"

namespace quillmora::test {

QCoro::Task<Result<std::optional<QString>>> FakeFolderPicker::pickFolder(QString startIn, QString title) {
    ++calls;
    lastStartIn = std::move(startIn);
    lastTitle = std::move(title);
    if (fail) {
        co_return Failure{FailureKind::Other, std::nullopt, failureText};
    }
    std::optional<QString> chosen = answer;  // co_return would move out of the member
    co_return chosen;
}

}  // namespace quillmora::test
