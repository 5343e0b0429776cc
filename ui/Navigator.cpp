#include "ui/Navigator.h"

namespace quillmora {

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {}

void Navigator::push(QWidget* page) {
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
}

void Navigator::pop() {
    if (count() <= 1) {
        return;
    }
    QWidget* page = currentWidget();
    removeWidget(page);
    page->deleteLater();
    setCurrentIndex(count() - 1);
}

}  // namespace quillmora
