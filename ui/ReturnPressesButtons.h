#pragma once

#include <QObject>

namespace quillmora {

// Return and Enter press the focused button, as Space does: outside dialogs Qt leaves them to the
// window, so a keyboard user's Return on "Save" did nothing. Installed once on the application.
class ReturnPressesButtons : public QObject {
    Q_OBJECT

public:
    explicit ReturnPressesButtons(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quillmora
