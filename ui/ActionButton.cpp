/*
 * A push button with a minimum width, and a row that keeps it in the middle by equal stretches on
 * both sides.
 */
#include "ui/ActionButton.h"

#include <QHBoxLayout>

namespace quillmora {

ActionButton::ActionButton(QWidget* parent) : QPushButton(parent) {
    setMinimumWidth(kMinimumWidth);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QWidget* ActionButton::centred(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    // Adding the button makes the row its parent, so it goes when the row is deleted.
    layout->addWidget(this);
    layout->addStretch();
    return row;
}

}  // namespace quillmora
