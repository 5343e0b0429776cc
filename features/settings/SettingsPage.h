#pragma once

#include <QWidget>

#include "features/settings/PageContext.h"

class QLabel;
class QPushButton;

namespace quillmora {

class AppBar;

// The settings list: the language card and the setup card.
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
};

}  // namespace quillmora
