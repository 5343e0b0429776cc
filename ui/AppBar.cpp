/*
 * Builds a bar of fixed height from one icon button and a title. The Leading value given at
 * construction settles the button's icon and object name, and a click is passed on as
 * leadingTriggered, so the bar itself does no navigating.
 */
#include "ui/AppBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/Symbols.h"

namespace quillmora {

AppBar::AppBar(Leading leading, QWidget* parent)
    : QWidget(parent), leading_(new QToolButton(this)), title_(new QLabel(this)) {
    setObjectName(QStringLiteral("appBar"));
    // A QWidget subclass does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(56);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 16, 0);
    layout->setSpacing(12);
    leading_->setObjectName(leading == Leading::Menu ? QStringLiteral("menuButton")
                                                     : QStringLiteral("backButton"));
    leading_->setIcon(
        Symbols::icon(leading == Leading::Menu ? Symbols::kMenu : Symbols::kArrowBack, Qt::white));
    leading_->setIconSize(QSize(24, 24));
    leading_->setFocusPolicy(Qt::StrongFocus);
    leading_->setCursor(Qt::PointingHandCursor);
    connect(leading_, &QToolButton::clicked, this, &AppBar::leadingTriggered);
    title_->setObjectName(QStringLiteral("appBarTitle"));
    layout->addWidget(leading_);
    // Stretch 1 gives the title the width the button leaves over.
    layout->addWidget(title_, 1);
}

void AppBar::setTitle(const QString& title) {
    title_->setText(title);
}

void AppBar::setLeadingLabel(const QString& label) {
    leading_->setAccessibleName(label);
    leading_->setToolTip(label);
}

}  // namespace quillmora
