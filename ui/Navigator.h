#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <functional>

class QShortcut;

namespace quillmora {

// Pages on a stack: push to open one on top, pop (the back action) to return to the one below.
class Navigator : public QStackedWidget {
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);
    void push(QWidget* page);
    void pop();
    // Leaves the top page without asking (after its own question was answered).
    void forcePop();
    // Asked before the page is left by the back action or keys; false keeps it open.
    void setLeaveGuard(QWidget* page, std::function<bool()> mayLeave);
    // Asks the guard of every page open, the top one first, before all of them go at once (a quit);
    // false as soon as one keeps its page open.
    bool mayLeaveAll();
    QWidget* top() const { return currentWidget(); }
    int depth() const { return count(); }

private:
    static void focusFirstField(QWidget* page);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QShortcut* backKey_;  // Alt+Left
    QHash<QWidget*, std::function<bool()>> leaveGuards_;
    // Of each pushed page, the control that had the keyboard when it opened.
    QHash<QWidget*, QPointer<QWidget>> openers_;
};

}  // namespace quillmora
