#pragma once

#include <QComboBox>

namespace quillmora {

// A choice whose current text, when longer than the field, ends in "…" instead of being cut off
// mid-word; the list, the accessible name and currentText() keep the whole text.
class ElidingComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ElidingComboBox(QWidget* parent = nullptr);

    // What the closed field shows at its present width: the current text, else the placeholder.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect(const QStyleOptionComboBox& option) const;
    QStyleOptionComboBox labelOption() const;
};

}  // namespace quillmora
