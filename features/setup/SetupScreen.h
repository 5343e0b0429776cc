#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/AppController.h"
#include "settings/AppSettings.h"
#include "uploader/QuillmoraEvent.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillmora {

class Localizer;
class FolderPicker;
class ProgressIndicator;
class ActionButton;

// The form in which the user sets the folder, the file kinds, the API key and the target event and
// album, loaded from the service. Saving hands the whole form to the controller.
class SetupScreen : public QWidget {
    Q_OBJECT

public:
    SetupScreen(AppController& controller, Localizer& localizer, std::shared_ptr<FolderPicker> folderPicker,
                std::function<void(const QString&)> showMessage, QWidget* parent = nullptr);
    ~SetupScreen() override;

    QCoro::Task<void> fetchEvents();
    QCoro::Task<void> chooseFolder();
    QCoro::Task<Result<void>> saveSettings();
    // Saves, starts watching and says it is done (the page then closes): the first run in one step.
    QCoro::Task<void> saveAndStart();
    // The form holds something that differs from the stored settings.
    bool hasUnsavedChanges() const;
    // The form's values make a complete setup (folder, key, event).
    bool formComplete() const;

    bool loadingEvents() const { return loadingEvents_; }
    const QList<QuillmoraEvent>& loadedEvents() const { return loadedEvents_; }
    QString linkIdText() const { return linkIdText_; }
    const std::optional<QString>& albumId() const { return albumId_; }
    const std::optional<QString>& formError() const { return formError_; }
    const std::optional<QString>& watchFolder() const { return watchFolder_; }

Q_SIGNALS:
    void startedFromTheForm();

private:
    void applySettings(const AppSettings& settings);
    // Files wait for the old event or album: where do they go? Modal.
    AppController::WaitingChoice askAboutWaitingFiles(int waiting, const AppSettings& next);
    void showSaveAndStart();
    AppSettings formSettings() const;
    void redraw();
    void retranslate();
    const QuillmoraEvent* selectedEvent() const;
    void onEventChosen(int index);
    void onAlbumChosen(int index);

    AppController& controller_;
    Localizer& localizer_;
    std::shared_ptr<FolderPicker> folderPicker_;
    std::function<void(const QString&)> showMessage_;

    QString linkIdText_;
    bool loadingEvents_ = false;
    std::optional<QString> watchFolder_;
    std::optional<QString> albumId_;
    std::optional<QString> languageCode_;
    std::optional<QString> formError_;
    QList<QuillmoraEvent> loadedEvents_;
    bool redrawing_ = false;
    // The form as last loaded, filled in or saved: what "unsaved changes" are measured against.
    AppSettings shown_;

    QLabel* heading_;
    QLabel* folderLabel_;
    QLabel* folderPath_;
    ActionButton* chooseFolderButton_;
    QCheckBox* subfoldersSwitch_;
    QCheckBox* photosBox_;
    QCheckBox* videosBox_;
    QLabel* apiKeyLabel_;
    QLineEdit* apiKeyField_;
    ActionButton* loadButton_;
    ProgressIndicator* loadSpinner_;
    QLabel* eventLabel_;
    QComboBox* eventChoice_;
    QLabel* albumLabel_;
    QComboBox* albumChoice_;
    QLabel* errorLine_;
    ActionButton* saveButton_;
    ActionButton* saveAndStartButton_;
};

}  // namespace quillmora
