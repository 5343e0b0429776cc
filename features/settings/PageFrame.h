#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace quillmora {

class AppBar;
class Navigator;

// What every page pushed on the stack shares: the page look, its app bar on top, back = pop.
class PageFrame {
public:
    // Yields the page's column, with the app bar already in it.
    static QVBoxLayout* install(QWidget* page, const QString& objectName, AppBar* appBar,
                                Navigator& navigator);
};

}  // namespace quillmora
