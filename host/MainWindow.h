#pragma once

#include <QMainWindow>
#include <memory>

#include "app/PlatformRegistry.h"

namespace Ui {
class MainWindow;
}

namespace quillmora {

// The main window: built from its interface file, registers the platform adapters, then hosts the app.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shown, raised and given the focus: from the tray, or for a later launch of the app.
    void bringToFront();
    // The system ends the app (`what` ended it): it ends at once, without asking, and is recorded as
    // no quit of the user's, so the next start resumes watching by itself.
    void endBySystem(const QString& what);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Beside the preferences, in the host's own settings file.
    static constexpr const char* kGeometryKey = "window/geometry";
    // A window manager's border, as room is left for it before the real one is known.
    static constexpr int kFrameBorder = 4;

    void registerGeneratedPlugins();
    void fitToScreen();
    void retranslate();
    // Quit from the menu (Ctrl+Q) or the tray: asks as closing does, never goes to the tray.
    void quit();

    std::unique_ptr<Ui::MainWindow> ui_;
    PlatformRegistry registry_;
    class QuillmoraApp* app_ = nullptr;
    class QAction* exportList_ = nullptr;
    // Set once the user chose to quit: the close that quitting sends to the window is then let through
    // instead of hiding it to the tray (which would cancel the quit).
    bool quitting_ = false;
    bool framed_ = false;  // fitted again in the window manager's frame, after the first show
};

}  // namespace quillmora
