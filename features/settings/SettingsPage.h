#pragma once

#include <QWidget>

#include "features/settings/PageContext.h"

class QLabel;
class QPushButton;

namespace quillmora {

class AppBar;

// The settings list: the language card, the setup card and the upload options card.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPage(PageContext context, QWidget* parent = nullptr);

    static void openSetup(const PageContext& context);

private:
    void retranslate();

    PageContext context_;
    AppBar* appBar_;
    QPushButton* languageEntry_;
    QLabel* languageTitle_;
    QLabel* languageSubtitle_;
    QPushButton* setupEntry_;
    QLabel* setupTitle_;
    QPushButton* uploadsEntry_;
    QLabel* uploadsTitle_;
    QLabel* uploadsSubtitle_;
    QPushButton* camerasEntry_;
    QLabel* camerasTitle_;
    QLabel* camerasSubtitle_;
};

}  // namespace quillmora
