/*
 * Sets up a page's common frame: a column without margins, the app bar on top and its leading
 * button tied to Navigator::pop.
 */
#include "features/settings/PageFrame.h"

#include <QVBoxLayout>

#include "ui/AppBar.h"
#include "ui/Navigator.h"

namespace quillmora {

QVBoxLayout* PageFrame::install(QWidget* page, const QString& objectName, AppBar* appBar,
                                Navigator& navigator) {
    page->setObjectName(objectName);
    page->setProperty("page", true);
    // Without this, a QWidget subclass does not paint its style sheet background.
    page->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(appBar);
    QObject::connect(appBar, &AppBar::leadingTriggered, &navigator, &Navigator::pop);
    return layout;
}

}  // namespace quillmora
