#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace quillmora {

// The bar at the top of a page: the standard menu or back button and the page's title.
class AppBar : public QWidget {
    Q_OBJECT

public:
    enum class Leading { Menu, Back };

    AppBar(Leading leading, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    // Accessible name and tooltip of the icon-only button.
    void setLeadingLabel(const QString& label);
    QToolButton* leadingButton() const { return leading_; }

Q_SIGNALS:
    void leadingTriggered();

private:
    QToolButton* leading_;
    QLabel* title_;
};

}  // namespace quillmora
