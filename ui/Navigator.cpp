#include "ui/Navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>

#include "ui/AppBar.h"

namespace quillmora {

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {
    // Alt+Left, as every desktop uses it for "back". Escape is no shortcut but a key the page's widgets
    // did not take (keyPressEvent): a shortcut would see it too while an open drop-down list closes on
    // it, and leave the page with the list.
    backKey_ = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    backKey_->setContext(Qt::WidgetWithChildrenShortcut);
    backKey_->setEnabled(false);
    connect(backKey_, &QShortcut::activated, this, [this] {
        if (!QApplication::activePopupWidget()) {
            pop();
        }
    });
    // Only on pushed pages.
    connect(this, &QStackedWidget::currentChanged, this, [this] { backKey_->setEnabled(count() > 1); });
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
    // Back on the page below, the keyboard returns to the control that opened this one.
    openers_.insert(page, QApplication::focusWidget());
    addWidget(page);
    setCurrentWidget(page);
    focusFirstField(page);
}

void Navigator::focusFirstField(QWidget* page) {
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

void Navigator::keyPressEvent(QKeyEvent* event) {
    // Only on pushed pages: on the first one Escape stays with its widgets (it closes the drawer).
    if (event->matches(QKeySequence::Cancel) && count() > 1) {
        event->accept();
        pop();
        return;
    }
    QStackedWidget::keyPressEvent(event);
}

void Navigator::forcePop() {
    if (count() <= 1) {
        return;
    }
    QWidget* page = currentWidget();
    leaveGuards_.remove(page);
    const QPointer<QWidget> opener = openers_.take(page);
    removeWidget(page);
    page->deleteLater();
    setCurrentIndex(count() - 1);
    if (opener && opener->isVisible() && opener->isEnabled() && currentWidget()->isAncestorOf(opener)) {
        opener->setFocus(Qt::OtherFocusReason);
    } else {
        focusFirstField(currentWidget());
    }
}

}  // namespace quillmora
