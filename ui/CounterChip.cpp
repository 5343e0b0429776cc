/*
 * A label that shows a name and its count; compose is static, so the text can be had without a
 * chip.
 */
#include "ui/CounterChip.h"

namespace quillmora {

CounterChip::CounterChip(QWidget* parent) : QLabel(parent) {
    setProperty("chip", true);
}

void CounterChip::setCount(const QString& name, int count) {
    setText(compose(name, count));
}

QString CounterChip::compose(const QString& name, int count) {
    return name + QStringLiteral(": ") + QString::number(count);
}

}  // namespace quillmora
