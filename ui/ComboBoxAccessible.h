#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace quillmora {

// A drop-down as a screen reader meets it: named by its label (its accessible name), its choice as its
// value. Qt's own interface names a drop-down by its current choice on Linux, where a screen reader
// then reads "Summer Gala, combo box" and never "Event".
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* comboBox);

    QString text(QAccessible::Text kind) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Makes the app's drop-downs (ElidingComboBox) answer with this interface; once is enough.
    static void install();

private:
    QComboBox* comboBox() const;
};

}  // namespace quillmora
