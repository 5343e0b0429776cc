#include "ui/Navigator.h"

#include <QApplication>
#include <QShortcut>

#include "ui/AppBar.h"

namespace quillmora {

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {
    // The keys every desktop uses for "back".
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto* back = new QShortcut(keys, this);
        back->setContext(Qt::WidgetWithChildrenShortcut);
        back->setEnabled(false);
        connect(back, &QShortcut::activated, this, [this] {
            // An open drop-down list belongs to the page, so its Escape arrives here: it closes the list
            // alone.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                return;
            }
            pop();
        });
        backKeys_ << back;
    }
    // Only on pushed pages: on the first one the keys stay with its widgets (Escape closes the drawer).
    connect(this, &QStackedWidget::currentChanged, this, [this] {
        for (QShortcut* back : std::as_const(backKeys_)) {
            back->setEnabled(count() > 1);
        }
    });
}

namespace {

// The bar's back button comes first in the tab order but is no field of the page.
bool isInAppBar(const QWidget* widget) {
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (qobject_cast<const AppBar*>(up)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Navigator::push(QWidget* page) {
    addWidget(page);
    setCurrentWidget(page);
    // The first field in the page's tab order takes the keyboard, as in any dialog.
    for (QWidget* next = page->nextInFocusChain(); next && next != page; next = next->nextInFocusChain()) {
        if (page->isAncestorOf(next) && next->isEnabled() && next->isVisible() &&
            (next->focusPolicy() & Qt::TabFocus) && !isInAppBar(next)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    page->setFocus();
}

void Navigator::setLeaveGuard(QWidget* page, std::function<bool()> mayLeave) {
    leaveGuards_.insert(page, std::move(mayLeave));  // dropped when the page is popped
}

bool Navigator::mayLeaveAll() {
    for (int index = count() - 1; index > 0; --index) {
        const auto guard = leaveGuards_.constFind(widget(index));
        if (guard != leaveGuards_.constEnd() && !(*guard)()) {
            return false;
        }
    }
    return true;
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
