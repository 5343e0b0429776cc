/*
 * Places items from left to right at their size hints and starts a new line when the next would
 * not fit. arrange returns the height used; with apply false it only measures.
 */
#include "ui/FlowLayout.h"

#include <QWidget>

namespace quillmora {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) {
        // The largest item sets the minimum, not the sum, since items can stand one to a line:
        // 80x20 and 50x30 give 80x30.
        size = size.expandedTo(item->minimumSize());
    }
    return size;
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        // Hidden widgets take no room. isVisibleTo also works before the window is shown, when
        // isVisible would be false.
        if (item->widget() && !item->widget()->isVisibleTo(item->widget()->parentWidget())) {
            continue;
        }
        const QSize hint = item->sizeHint();
        // right() is one less than x plus width, hence the 1. In a width of 200 with spacing 8,
        // two items of 96 end exactly at 200 and fit; a third wraps. A lineHeight of 0 means the
        // line is still empty, so an item too wide for it is placed there anyway.
        if (x + hint.width() > rect.right() + 1 && lineHeight > 0) {
            x = rect.x();
            y += lineHeight + spacing_;
            lineHeight = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x += hint.width() + spacing_;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

}  // namespace quillmora
