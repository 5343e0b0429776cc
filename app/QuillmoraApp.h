#pragma once

#include <QWidget>

#include "app/PlatformRegistry.h"

class QStackedLayout;

namespace quillmora {

class AppController;

// The application root: owns the controller, shows a progress indicator until the settings are
// loaded, then the home shell.
class QuillmoraApp : public QWidget {
    Q_OBJECT

public:
    QuillmoraApp(const PlatformRegistry& registry, QWidget* parent = nullptr);
    ~QuillmoraApp() override;

    AppController& controller() { return *controller_; }

private:
    void startInitialize();

    AppController* controller_;
    QStackedLayout* stack_;
    QWidget* home_;
};

}  // namespace quillmora
