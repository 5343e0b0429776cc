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
    // A scrolling, centred column of at most `maxWidth` under the app bar; yields the column's own
    // layout, ending in a stretch (what is added goes before it) and its widget in `column`.
    static QVBoxLayout* scrollingColumn(QVBoxLayout* pageLayout, int maxWidth, QWidget** column);
};

}  // namespace quillmora
