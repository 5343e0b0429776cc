#include "ui/PageScroll.h"

#include <QScrollArea>

namespace quillmora {

QScrollArea* PageScroll::create(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width; the area itself is no stop for Tab (its controls are).
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

}  // namespace quillmora
