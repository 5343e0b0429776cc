#pragma once

#include <QList>
#include <QStackedWidget>

class QShortcut;

namespace quillmora {

// Pages on a stack: push to open one on top, pop (the back action) to return to the one below.
class Navigator : public QStackedWidget {
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);
    void push(QWidget* page);
    void pop();
    QWidget* top() const { return currentWidget(); }
    int depth() const { return count(); }

private:
    QList<QShortcut*> backKeys_;  // Escape and Alt+Left
};

}  // namespace quillmora
