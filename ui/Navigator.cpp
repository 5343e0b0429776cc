#include "ui/Navigator.h"

#include <QShortcut>

namespace quillmora {

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {
    // The keys every desktop uses for "back".
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto* back = new QShortcut(keys, this);
        back->setContext(Qt::WidgetWithChildrenShortcut);
        back->setEnabled(false);
        connect(back, &QShortcut::activated, this, &Navigator::pop);
        backKeys_ << back;
    }
    // Only on pushed pages: on the first one the keys stay with its widgets (Escape closes the drawer).
    connect(this, &QStackedWidget::currentChanged, this, [this] {
        for (QShortcut* back : std::as_const(backKeys_)) {
            back->setEnabled(count() > 1);
        }
    });
}

void Navigator::push(QWidget* page) {
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
}

void Navigator::setLeaveGuard(QWidget* page, std::function<bool()> mayLeave) {
    leaveGuards_.insert(page, std::move(mayLeave));  // dropped when the page is popped
}

void Navigator::pop() {
    if (count() <= 1) {
        return;
    }
    const auto guard = leaveGuards_.constFind(currentWidget());
    if (guard != leaveGuards_.constEnd() && !(*guard)()) {
        return;
    }
    forcePop();
}

void Navigator::forcePop() {
    if (count() <= 1) {
        return;
    }
    QWidget* page = currentWidget();
    leaveGuards_.remove(page);
    removeWidget(page);
    page->deleteLater();
    setCurrentIndex(count() - 1);
}

}  // namespace quillmora
