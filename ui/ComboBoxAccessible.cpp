/*
 * Gives the app's drop-downs a name, a value and an action that opens their list. install
 * registers a factory with QAccessible, which calls it with a class name and an object; for a name
 * other than ElidingComboBox's it returns null, and Qt goes on to its other factories.
 */
#include "ui/ComboBoxAccessible.h"

#include <QComboBox>

#include "ui/ElidingComboBox.h"

namespace quillmora {

namespace {

QAccessibleInterface* comboBoxAccessibility(const QString& className, QObject* object) {
    // The most derived class is asked first, before Qt's own interface for any drop-down.
    if (className == QLatin1StringView(ElidingComboBox::staticMetaObject.className())) {
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    }
    return nullptr;
}

}  // namespace

ComboBoxAccessible::ComboBoxAccessible(QComboBox* comboBox)
    : QAccessibleWidget(comboBox, QAccessible::ComboBox) {}

QComboBox* ComboBoxAccessible::comboBox() const {
    return static_cast<QComboBox*>(widget());
}

QString ComboBoxAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
        case QAccessible::Name:
            // Without a label of its own, the drop-down is named by its current choice.
            return comboBox()->accessibleName().isEmpty() ? comboBox()->currentText()
                                                          : comboBox()->accessibleName();
        case QAccessible::Value:
            // With nothing chosen, the placeholder is read as the value.
            return comboBox()->currentText().isEmpty() ? comboBox()->placeholderText()
                                                       : comboBox()->currentText();
        default:
            return QAccessibleWidget::text(kind);
    }
}

QStringList ComboBoxAccessible::actionNames() const {
    return QStringList{showMenuAction()} << QAccessibleWidget::actionNames();
}

void ComboBoxAccessible::doAction(const QString& actionName) {
    // Press opens the list too; other actions, such as taking the focus, are left to the base
    // class.
    if (actionName == showMenuAction() || actionName == pressAction()) {
        comboBox()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

void ComboBoxAccessible::install() {
    QAccessible::installFactory(&comboBoxAccessibility);
}

}  // namespace quillmora
