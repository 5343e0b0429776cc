#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace quillmora {

class AppController;
class Localizer;
class Navigator;
class FolderPicker;
class SessionAutostart;

// What every page below the root borrows: the controller, the language, the page stack, the folder
// dialog, the transient message and the session autostart.
struct PageContext {
    AppController& controller;
    Localizer& localizer;
    Navigator& navigator;
    std::shared_ptr<FolderPicker> folderPicker;
    std::function<void(const QString&)> showMessage;
    // Null where the platform cannot start the app with the session.
    std::shared_ptr<SessionAutostart> autostart = nullptr;
};

}  // namespace quillmora
