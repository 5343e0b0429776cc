#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "app/AppController.h"
#include "app/PlatformRegistry.h"

namespace quillmora {

class HomeScreen;
class Localizer;
class Navigator;
class TransientMessage;
class TrayPresence;

// The application root: owns the controller, the display language and the page stack whose first
// page is the home shell.
class QuillmoraApp : public QWidget {
    Q_OBJECT

public:
    QuillmoraApp(const PlatformRegistry& registry, QWidget* parent = nullptr,
                 std::optional<AppControllerServices> services = std::nullopt,
                 std::optional<QStringList> preferredLanguages = std::nullopt);
    ~QuillmoraApp() override;

    AppController& controller() { return *controller_; }
    Localizer& localizer() { return *localizer_; }
    Navigator& navigator() { return *navigator_; }
    HomeScreen& home() { return *home_; }
    void setLocale(const QString& languageCode);
    void showMessage(const QString& text);
    // Whether the app may quit now: with uploads waiting or running it asks first (they resume at the
    // next start). The question box is objectName "quitConfirmation".
    bool confirmQuit();
    TrayPresence& tray() { return *tray_; }
    // Whether closing the window leaves the app running in the tray: only while watching and where
    // there is a tray. The first time, a notification says so.
    bool hideToTray();

private:
    Localizer* localizer_;
    AppController* controller_;
    Navigator* navigator_;
    TransientMessage* message_;
    HomeScreen* home_;
    TrayPresence* tray_;
    bool toldAboutTray_ = false;
};

}  // namespace quillmora
