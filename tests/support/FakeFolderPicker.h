#pragma once

#include <QString>

#include "ports/FolderPicker.h"

namespace quillmora::test {

// Answers with a preset folder, a cancel (no folder) or a failure.
class FakeFolderPicker final : public FolderPicker {
public:
    std::optional<QString> answer;
    bool fail = false;
    QString failureText = QStringLiteral("dialog crashed");
    int calls = 0;
    QString lastStartIn;
    QString lastTitle;

    QCoro::Task<Result<std::optional<QString>>> pickFolder(QString startIn, QString title) override;
};

}  // namespace quillmora::test
