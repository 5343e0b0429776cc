/*
 * Ignores both arguments and completes with a failure, not a success holding an empty optional.
 */
#include "app/UnavailableFolderPicker.h"

namespace quillmora {

QCoro::Task<Result<std::optional<QString>>> UnavailableFolderPicker::pickFolder(QString, QString) {
    co_return Failure{FailureKind::Other, std::nullopt, QStringLiteral("the folder dialog is not available")};
}

}  // namespace quillmora
