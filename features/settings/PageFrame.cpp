/*
 * Gives pushed pages their common skeleton in two steps: first the page's column with the app bar
 * on top, then a centred scroll area beneath it. The second step finds its parent widget through
 * the layout the first one returned, so that layout must already be installed on a page.
 */
#include "features/settings/PageFrame.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/AppBar.h"
#include "ui/Navigator.h"
#include "ui/PageScroll.h"

namespace quillmora {

QVBoxLayout* PageFrame::install(QWidget* page, const QString& objectName, AppBar* appBar,
                                Navigator& navigator) {
    page->setObjectName(objectName);
    page->setProperty("page", true);
    // A plain QWidget subclass paints no style sheet background without this attribute.
    page->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(appBar);
    QObject::connect(appBar, &AppBar::leadingTriggered, &navigator, &Navigator::pop);
    return layout;
}

QVBoxLayout* PageFrame::scrollingColumn(QVBoxLayout* pageLayout, int maxWidth, QWidget** column) {
    QScrollArea* scroll = PageScroll::create(pageLayout->parentWidget());
    auto* holder = new QWidget(scroll);
    auto* centre = new QHBoxLayout(holder);
    *column = new QWidget(holder);
    (*column)->setMaximumWidth(maxWidth);
    auto* items = new QVBoxLayout(*column);
    items->setContentsMargins(16, 16, 16, 16);
    items->setSpacing(12);
    items->addStretch();
    centre->addStretch();
    // The factor of 100 outweighs the spacers on both sides, so the column widens up to maxWidth
    // before they get any space.
    centre->addWidget(*column, 100);
    centre->addStretch();
    scroll->setWidget(holder);
    pageLayout->addWidget(scroll, 1);
    return items;
}

}  // namespace quillmora
