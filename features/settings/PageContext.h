#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace quillmora {

class AppController;
class Localizer;
class Navigator;
class FolderPicker;

// What every page below the root borrows: the controller, the language, the page stack, the folder
// dialog and the transient message.
struct PageContext {
    AppController& controller;
    Localizer& localizer;
    Navigator& navigator;
    std::shared_ptr<FolderPicker> folderPicker;
    std::function<void(const QString&)> showMessage;
};

}  // namespace quillmora
