#pragma once

#include <QWidget>

#include "features/settings/PageContext.h"

namespace quillmora {

class AppBar;
class SetupScreen;

// Frames the setup form with a title bar and the way back.
class SetupSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit SetupSettingsPage(PageContext context, QWidget* parent = nullptr);
    SetupScreen* form() const { return form_; }

private:
    void retranslate();

    PageContext context_;
    AppBar* appBar_;
    SetupScreen* form_;
};

}  // namespace quillmora
