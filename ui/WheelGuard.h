#pragma once

#include <QObject>

class QWidget;

namespace quillmora {

// Keeps the mouse wheel from changing a control that does not have the focus, so that scrolling a
// form never changes a choice on the way (the scroll goes on to the page instead).
class WheelGuard : public QObject {
    Q_OBJECT

public:
    // Guards `control`; the guard lives as long as the control.
    static void install(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelGuard(QObject* parent);
};

}  // namespace quillmora
