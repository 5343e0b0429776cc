#pragma once

#include <QPushButton>

namespace quillmora {

// A button at least 220 wide, wider when its content needs it, centred in its row.
class ActionButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 220;

    explicit ActionButton(QWidget* parent = nullptr);
    // A row that centres the button.
    QWidget* centred(QWidget* parent);
};

}  // namespace quillmora
