#pragma once

#include <QWidget>

#include "features/settings/PageContext.h"

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillmora {

class AppBar;
class Drawer;
class StatusScreen;

// The home shell: a progress indicator until the settings are loaded, then the app bar, the side
// drawer leading to the settings, and the status screen as its body.
class HomeScreen : public QWidget {
    Q_OBJECT

public:
    explicit HomeScreen(PageContext context, QWidget* parent = nullptr);

    void openSettings();
    // "Export list of uploads…": asks where, then writes it.
    void exportList();
    Drawer* drawer() const { return drawer_; }
    StatusScreen* statusScreen() const { return statusScreen_; }

private:
    void startInitialize();
    void onInitialized();
    void onInitializeFailed();
    void retranslate();
    void showActivityLog();
    // The drawer's symbols and divider, in the colours of the current scheme.
    void colourDrawer();

    PageContext context_;
    QStackedWidget* states_;
    QWidget* loading_;
    QWidget* failed_;
    QLabel* failedText_;
    QPushButton* retryButton_;
    QWidget* frame_;
    AppBar* appBar_;
    Drawer* drawer_;
    QFrame* divider_;
    QPushButton* settingsEntry_;
    QPushButton* logEntry_;
    StatusScreen* statusScreen_;
};

}  // namespace quillmora
