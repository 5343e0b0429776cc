#include "ui/ElidingComboBox.h"

#include "ui/ComboBoxAccessible.h"
#include "ui/PlainToolTip.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace quillmora {

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent) {
    static const bool accessible = [] {
        ComboBoxAccessible::install();
        return true;
    }();
    Q_UNUSED(accessible)
    // The field's width comes from the layout, not from its longest entry.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    // The choices are the service's titles: shown as text, never as markup.
    connect(this, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { setToolTip(PlainToolTip::of(text)); });
}

QRect ElidingComboBox::textRect(const QStyleOptionComboBox& option) const {
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QStyleOptionComboBox ElidingComboBox::labelOption() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // As QComboBox draws it: with nothing chosen, the placeholder in its own colour.
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    // An edit field 100 wide leaves 96 for the text. This comes after the placeholder is put in,
    // so that a long placeholder is elided too.
    option.currentText =
        fontMetrics().elidedText(option.currentText, Qt::ElideRight, textRect(option).width() - 4);
    return option;
}

QString ElidingComboBox::shownText() const {
    return labelOption().currentText;
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, labelOption());
}

}  // namespace quillmora
