/*
 * Edits the watch folder, the media kinds, the key and the target event and album, and saves them
 * through the controller. The folder, event and album live in members, and redraw rebuilds the
 * view from them, so code that changes them calls it afterwards; the check boxes and the key field
 * hold their own state. formSettings joins both into one AppSettings, which saving, the
 * completeness check and the search for unsaved changes all use. shown_ is the baseline for that
 * search. Loading, choosing a folder and saving are coroutines, so each checks after a wait
 * whether the screen still exists.
 */
#include "features/setup/SetupScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/AppController.h"
#include "app/TargetSwitch.h"
#include "common/Detached.h"
#include "features/setup/SetupErrors.h"
#include "l10n/Localizer.h"
#include "ports/FolderPicker.h"
#include "ui/ActionButton.h"
#include "ui/ElidingComboBox.h"
#include "ui/Mnemonics.h"
#include "ui/PageScroll.h"
#include "ui/ProgressIndicator.h"
#include "ui/Symbols.h"
#include "ui/WheelGuard.h"

namespace quillmora {

namespace {

QLabel* semibold(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("semibold", true);
    return label;
}

// Stands in for the path while no folder is chosen.
const QString kNone = QStringLiteral("-");

}  // namespace

SetupScreen::SetupScreen(AppController& controller, Localizer& localizer,
                         std::shared_ptr<FolderPicker> folderPicker,
                         std::function<void(const QString&)> showMessage, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      localizer_(localizer),
      folderPicker_(std::move(folderPicker)),
      showMessage_(std::move(showMessage)) {
    setObjectName(QStringLiteral("setupScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QScrollArea* scroll = PageScroll::create(this);
    auto* form = new QWidget(scroll);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 16, 16, 96);  // the last line can always scroll clear of the save bar
    layout->setSpacing(10);

    heading_ = new QLabel(form);
    heading_->setProperty("title", true);
    layout->addWidget(heading_);

    folderLabel_ = semibold(form);
    folderLabel_->setObjectName(QStringLiteral("folderLabel"));
    layout->addWidget(folderLabel_);
    auto* folderRow = new QFrame(form);
    folderRow->setProperty("folderRow", true);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(14, 6, 6, 6);
    folderPath_ = new QLabel(folderRow);
    folderPath_->setTextFormat(Qt::PlainText);  // a folder's name is not markup
    folderPath_->setObjectName(QStringLiteral("folderPath"));
    folderPath_->setWordWrap(true);
    folderPath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    chooseFolderButton_ = new ActionButton(folderRow);
    chooseFolderButton_->setObjectName(QStringLiteral("chooseFolderButton"));
    folderLayout->addWidget(folderPath_, 1);
    folderLayout->addWidget(chooseFolderButton_);
    layout->addWidget(folderRow);

    subfoldersSwitch_ = new QCheckBox(form);
    subfoldersSwitch_->setObjectName(QStringLiteral("includeSubfoldersSwitch"));
    photosBox_ = new QCheckBox(form);
    photosBox_->setObjectName(QStringLiteral("photosCheckBox"));
    videosBox_ = new QCheckBox(QStringLiteral("Videos"), form);
    videosBox_->setObjectName(QStringLiteral("videosCheckBox"));
    layout->addWidget(subfoldersSwitch_);
    layout->addWidget(photosBox_);
    layout->addWidget(videosBox_);

    apiKeyLabel_ = semibold(form);
    apiKeyLabel_->setObjectName(QStringLiteral("apiKeyLabel"));
    layout->addWidget(apiKeyLabel_);
    apiKeyField_ = new QLineEdit(form);
    apiKeyField_->setObjectName(QStringLiteral("apiKeyField"));
    apiKeyField_->setEchoMode(QLineEdit::Password);
    // Asks the input method not to predict from, remember or capitalise what is typed into the key
    // field.
    apiKeyField_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                      Qt::ImhNoAutoUppercase);
    layout->addWidget(apiKeyField_);

    loadButton_ = new ActionButton(form);
    loadButton_->setObjectName(QStringLiteral("loadEventsButton"));
    loadButton_->setIcon(Symbols::icon(Symbols::kRefresh, Qt::white));
    // A child of the button placed by hand, outside any layout. redraw takes the button's icon
    // away while the spinner is visible.
    loadSpinner_ = new ProgressIndicator(18, Qt::white, loadButton_);
    loadSpinner_->setObjectName(QStringLiteral("loadEventsSpinner"));
    loadSpinner_->move(14, 10);
    loadSpinner_->hide();
    layout->addWidget(loadButton_->centred(form));

    eventLabel_ = semibold(form);
    eventLabel_->setObjectName(QStringLiteral("eventLabel"));
    layout->addWidget(eventLabel_);
    eventChoice_ = new ElidingComboBox(form);
    eventChoice_->setObjectName(QStringLiteral("eventChoice"));
    layout->addWidget(eventChoice_);
    albumLabel_ = semibold(form);
    albumLabel_->setObjectName(QStringLiteral("albumLabel"));
    layout->addWidget(albumLabel_);
    albumChoice_ = new ElidingComboBox(form);
    albumChoice_->setObjectName(QStringLiteral("albumChoice"));
    layout->addWidget(albumChoice_);

    errorLine_ = new QLabel(form);
    errorLine_->setTextFormat(Qt::PlainText);  // error texts may quote the service or a path
    errorLine_->setObjectName(QStringLiteral("errorLine"));
    errorLine_->setProperty("error", true);
    errorLine_->setWordWrap(true);
    layout->addWidget(errorLine_);
    layout->addStretch();
    scroll->setWidget(form);
    outer->addWidget(scroll, 1);

    // The bar lies outside the scroll area, so the save buttons stay in sight however far the form
    // is scrolled.
    auto* saveBar = new QWidget(this);
    auto* saveLayout = new QVBoxLayout(saveBar);
    saveLayout->setContentsMargins(16, 8, 16, 16);
    saveButton_ = new ActionButton(saveBar);
    saveButton_->setObjectName(QStringLiteral("saveSettingsButton"));
    saveAndStartButton_ = new ActionButton(saveBar);
    saveAndStartButton_->setObjectName(QStringLiteral("saveAndStartButton"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addWidget(saveAndStartButton_);
    buttons->addStretch();
    saveLayout->addLayout(buttons);
    outer->addWidget(saveBar);

    connect(chooseFolderButton_, &QPushButton::clicked, this,
            [this] { Detached::run(chooseFolder(), "Choosing a folder"); });
    connect(loadButton_, &QPushButton::clicked, this,
            [this] { Detached::run(fetchEvents(), "Loading events"); });
    // A click on a disabled button does nothing, so Return cannot start a second load while one is
    // running.
    connect(apiKeyField_, &QLineEdit::returnPressed, loadButton_, &QPushButton::click);  // Return loads
    connect(saveButton_, &QPushButton::clicked, this,
            [this] { Detached::run(saveSettings(), "Saving settings"); });
    connect(saveAndStartButton_, &QPushButton::clicked, this,
            [this] { Detached::run(saveAndStart(), "Saving settings and starting"); });
    // Whether the second button shows depends on the key and on the controller's watching state,
    // so a change of either checks it again.
    connect(apiKeyField_, &QLineEdit::textChanged, this, &SetupScreen::showSaveAndStart);
    connect(&controller_, &AppController::changed, this, &SetupScreen::showSaveAndStart);
    WheelGuard::install(eventChoice_);
    WheelGuard::install(albumChoice_);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // filling the boxes in redraw is not taken for a choice.
    connect(eventChoice_, &QComboBox::activated, this, &SetupScreen::onEventChosen);
    connect(albumChoice_, &QComboBox::activated, this, &SetupScreen::onAlbumChosen);
    connect(&localizer_, &Localizer::changed, this, &SetupScreen::retranslate);
    // Each heading names its control, for screen readers and for focus by the label.
    folderLabel_->setBuddy(chooseFolderButton_);
    apiKeyLabel_->setBuddy(apiKeyField_);
    eventLabel_->setBuddy(eventChoice_);
    albumLabel_->setBuddy(albumChoice_);
    // Each call places its second widget behind the first, so the chain has to be built from front
    // to back, in the order the form shows.
    setTabOrder(chooseFolderButton_, subfoldersSwitch_);
    setTabOrder(subfoldersSwitch_, photosBox_);
    setTabOrder(photosBox_, videosBox_);
    setTabOrder(videosBox_, apiKeyField_);
    setTabOrder(apiKeyField_, loadButton_);
    setTabOrder(loadButton_, eventChoice_);
    setTabOrder(eventChoice_, albumChoice_);
    setTabOrder(albumChoice_, saveButton_);
    setTabOrder(saveButton_, saveAndStartButton_);

    // The three steps depend on each other: the form is filled, then its state is kept as the
    // baseline, then the words and the choice boxes are drawn from it.
    applySettings(controller_.settings());
    shown_ = formSettings();
    retranslate();
    // A stored key loads the events at once.
    if (!controller_.settings().apiKey.value_or(QString()).isEmpty()) {
        Detached::run(fetchEvents(), "Loading events");
    }
}

SetupScreen::~SetupScreen() = default;

// Fills the controls and members without drawing. The folder, event and album only become visible
// with the next redraw.
void SetupScreen::applySettings(const AppSettings& settings) {
    watchFolder_ = settings.watchFolder;
    subfoldersSwitch_->setChecked(settings.includeSubfolders);
    photosBox_->setChecked(settings.includePhotos);
    videosBox_->setChecked(settings.includeVideos);
    // This can already raise textChanged and so showSaveAndStart, before the event below is set;
    // the redraw at the end of the constructor settles the button's visibility.
    apiKeyField_->setText(settings.apiKey.value_or(QString()));
    linkIdText_ = settings.linkId.value_or(QString());
    albumId_ = settings.albumId;
    languageCode_ = settings.languageCode;
}

// Sets the fixed words and leaves the rest to redraw, because the choice boxes and the error line
// contain translated words too.
void SetupScreen::retranslate() {
    const AppLocalizations& l10n = localizer_.l10n();
    heading_->setText(l10n.text(MessageKey::setupTitle));
    // Alt+letter reaches each field by its heading, in either language.
    Mnemonics::assign({folderLabel_, apiKeyLabel_, eventLabel_, albumLabel_},
                      {l10n.text(MessageKey::watchFolderLabel), l10n.text(MessageKey::apiKeyLabel),
                       l10n.text(MessageKey::targetEventLabel), l10n.text(MessageKey::targetAlbumLabel)});
    chooseFolderButton_->setText(l10n.text(MessageKey::chooseFolderButton));
    subfoldersSwitch_->setText(l10n.text(MessageKey::includeSubfoldersLabel));
    photosBox_->setText(l10n.text(MessageKey::photosLabel));
    apiKeyField_->setAccessibleName(l10n.text(MessageKey::apiKeyLabel));
    loadButton_->setText(l10n.text(MessageKey::loadEventsButton));
    eventChoice_->setAccessibleName(l10n.text(MessageKey::targetEventLabel));
    albumChoice_->setAccessibleName(l10n.text(MessageKey::targetAlbumLabel));
    saveButton_->setText(l10n.text(MessageKey::saveSettingsButton));
    saveAndStartButton_->setText(l10n.text(MessageKey::saveAndStartButton));
    redraw();
}

// The result points into loadedEvents_ and is valid only until that list is changed. It is null
// when the chosen event is not among the loaded ones, as before the first load or after a failed
// one.
const QuillmoraEvent* SetupScreen::selectedEvent() const {
    const QString linkId = linkIdText_.trimmed();
    for (const QuillmoraEvent& event : loadedEvents_) {
        if (event.linkId == linkId) {
            return &event;
        }
    }
    return nullptr;
}

// Rebuilds everything that depends on the members, and may be called at any time after the
// controls exist. The members are not changed here, so repeated calls give the same picture.
void SetupScreen::redraw() {
    const AppLocalizations& l10n = localizer_.l10n();
    // Makes onEventChosen and onAlbumChosen ignore anything that arrives while the boxes are being
    // emptied and refilled.
    redrawing_ = true;
    folderPath_->setText(watchFolder_.value_or(kNone));
    loadButton_->setEnabled(!loadingEvents_);
    loadSpinner_->setVisible(loadingEvents_);
    loadButton_->setIcon(loadingEvents_ ? QIcon() : Symbols::icon(Symbols::kRefresh, Qt::white));

    eventChoice_->clear();
    for (const QuillmoraEvent& event : std::as_const(loadedEvents_)) {
        eventChoice_->addItem(event.title, event.linkId);
    }
    eventChoice_->setPlaceholderText(l10n.text(MessageKey::loadEventsButton));
    eventChoice_->setEnabled(!loadedEvents_.isEmpty());
    const QuillmoraEvent* event = selectedEvent();
    // The items were added in list order, so the distance from the start of the list is the index:
    // the third event gives 2. With no event, -1 shows the placeholder.
    eventChoice_->setCurrentIndex(event ? static_cast<int>(event - loadedEvents_.constData()) : -1);
    const QString linkId = linkIdText_.trimmed();
    if (loadedEvents_.isEmpty() && !linkId.isEmpty()) {
        // The saved event stays in sight while the events cannot be loaded (the service out of reach).
        eventChoice_->addItem(shown_.linkId == linkId ? shown_.linkTitle.value_or(linkId) : linkId, linkId);
        // This single item is for display only: the box was disabled above because no events are
        // loaded, and onEventChosen would refuse index 0 for an empty list.
        eventChoice_->setCurrentIndex(0);
    }

    albumChoice_->clear();
    // Item 0 stands for the whole event and carries an empty id, which onAlbumChosen turns back
    // into no album. It stays selected unless a match is found below.
    albumChoice_->addItem(l10n.text(MessageKey::wholeEventChoice), QString());
    int albumIndex = 0;
    if (event) {
        for (const QuillmoraAlbum& album : event->albums) {
            albumChoice_->addItem(album.title, album.id);
            if (albumId_ && album.id == *albumId_) {
                // The item just added is the last one. With the whole event at 0, the event's
                // second album is at index 2.
                albumIndex = albumChoice_->count() - 1;
            }
        }
    }
    // Without the event its albums are unknown, so the chosen one is added alone, under its
    // remembered title if it is still the same album, otherwise under its id.
    if (!event && albumId_) {
        albumChoice_->addItem(shown_.albumId == albumId_ ? shown_.albumTitle.value_or(*albumId_) : *albumId_,
                              *albumId_);
        albumIndex = albumChoice_->count() - 1;
    }
    albumChoice_->setPlaceholderText(l10n.text(MessageKey::targetEventLabel));
    albumChoice_->setCurrentIndex(albumIndex);

    errorLine_->setVisible(formError_.has_value());
    errorLine_->setText(formError_ ? l10n.text(MessageKey::errorPrefix) + QStringLiteral(": ") + *formError_
                                   : QString());
    redrawing_ = false;
    // The chosen event may have changed, and with it whether the form is complete.
    showSaveAndStart();
}

// Judges the result of formSettings and not the bare fields, so an empty key field still counts as
// filled when a key is stored. Text made of blanks alone counts as missing.
bool SetupScreen::formComplete() const {
    const AppSettings settings = formSettings();
    const auto filled = [](const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); };
    return filled(settings.watchFolder) && filled(settings.apiKey) && filled(settings.linkId);
}

void SetupScreen::showSaveAndStart() {
    // Only where it is one step: a complete form and nothing watching yet.
    saveAndStartButton_->setVisible(formComplete() && !controller_.isWatching());
}

// Compares with the baseline in shown_, not with the controller's settings, because a load may
// pick an event without the user having changed anything. A missing text and an empty one count as
// equal. Language and upload options are left out, as this form does not edit them.
bool SetupScreen::hasUnsavedChanges() const {
    const AppSettings& stored = shown_;
    const AppSettings form = formSettings();
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    return text(form.watchFolder) != text(stored.watchFolder) ||
           form.includeSubfolders != stored.includeSubfolders || form.includePhotos != stored.includePhotos ||
           form.includeVideos != stored.includeVideos || text(form.apiKey) != text(stored.apiKey) ||
           text(form.linkId) != text(stored.linkId) || text(form.albumId) != text(stored.albumId);
}

// Describes what a save would store now, without changing anything.
AppSettings SetupScreen::formSettings() const {
    const QString typed = apiKeyField_->text().trimmed();
    // What this form does not show (the upload options) stays as it is.
    AppSettings settings = controller_.settings();
    settings.watchFolder = watchFolder_;
    settings.includeSubfolders = subfoldersSwitch_->isChecked();
    settings.includePhotos = photosBox_->isChecked();
    settings.includeVideos = videosBox_->isChecked();
    // An emptied key field means the stored key stays, so a key cannot be removed by clearing the
    // field.
    settings.apiKey = typed.isEmpty() ? controller_.settings().apiKey : std::optional<QString>(typed);
    settings.linkId = linkIdText_.trimmed();
    settings.albumId = albumId_;
    settings.languageCode = languageCode_;
    // The titles as loaded now; a target that was not loaded keeps what was stored with it.
    if (const QuillmoraEvent* event = selectedEvent()) {
        settings.linkTitle = event->title;
        // Cleared first, so the title stays empty for the whole event or for an album that the
        // event does not have.
        settings.albumTitle.reset();
        for (const QuillmoraAlbum& album : event->albums) {
            if (albumId_ && album.id == *albumId_) {
                settings.albumTitle = album.title;
            }
        }
    } else if (settings.linkId != controller_.settings().linkId) {
        // The target is a different one and was not loaded, so the stored titles would name the
        // wrong event and album.
        settings.linkTitle.reset();
        settings.albumTitle.reset();
    }
    return settings;
}

void SetupScreen::onEventChosen(int index) {
    if (redrawing_ || index < 0 || index >= loadedEvents_.size()) {
        return;
    }
    linkIdText_ = loadedEvents_[index].linkId;
    // An album belongs to its event, so a newly chosen event starts with the whole event as the
    // target.
    albumId_.reset();
    redraw();
}

// Needs no redraw: the box already shows the choice, and the album plays no part in whether the
// form is complete.
void SetupScreen::onAlbumChosen(int index) {
    if (redrawing_ || index < 0) {
        return;
    }
    const QString id = albumChoice_->itemData(index).toString();
    albumId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Loads the events for the typed key, or for the stored one if the field is empty, and then fits
// the current target to the answer. A failure leaves the earlier events and the target as they
// were and only sets the error line.
QCoro::Task<void> SetupScreen::fetchEvents() {
    QString key = apiKeyField_->text().trimmed();
    if (key.isEmpty()) {
        key = controller_.settings().apiKey.value_or(QString());
    }
    // Without a key there is nothing to ask with, and a load already under way is not joined by a
    // second one.
    if (key.isEmpty() || loadingEvents_) {
        co_return;
    }
    QPointer<SetupScreen> self(this);
    // Set and drawn before the wait, so the button is disabled and an old error gone while the
    // load runs.
    loadingEvents_ = true;
    formError_.reset();
    redraw();
    auto loading = controller_.fetchEventsAndAlbums(key);
    const Result<QList<QuillmoraEvent>> answer = co_await std::move(loading);
    const std::optional<QList<QuillmoraEvent>> events =
        answer ? std::optional<QList<QuillmoraEvent>>(answer.value()) : std::nullopt;
    if (!self) {
        co_return;  // the page was closed meanwhile: the answer is dropped
    }
    if (events) {
        loadedEvents_ = *events;
        const QString previous = linkIdText_.trimmed();
        if (loadedEvents_.isEmpty()) {
            // An account without events leaves no possible target, so both the event and the album
            // are dropped.
            linkIdText_.clear();
            albumId_.reset();
        } else {
            const bool kept = std::any_of(loadedEvents_.begin(), loadedEvents_.end(),
                                          [&](const QuillmoraEvent& e) { return e.linkId == previous; });
            // If the earlier event is no longer offered, the first takes its place: with b chosen
            // and an answer of a and c, the target becomes a.
            if (!kept) {
                linkIdText_ = loadedEvents_.first().linkId;
            }
            const QuillmoraEvent* target = selectedEvent();
            // The lookup runs again because the target may just have changed. The first event
            // stands in if it still finds none; the list is not empty in this branch.
            const QuillmoraEvent& event = target ? *target : loadedEvents_.first();
            const bool albumKept =
                albumId_ && std::any_of(event.albums.begin(), event.albums.end(),
                                        [&](const QuillmoraAlbum& a) { return a.id == *albumId_; });
            // An album is kept only if the event now chosen contains it; otherwise the target is
            // the whole event.
            if (!albumKept) {
                albumId_.reset();
            }
        }
    } else {
        formError_ = SetupErrors::friendlyFetchEventsError(answer.failure(), localizer_.l10n());
    }
    // Cleared on success and failure alike, ahead of the redraw that enables the button again.
    loadingEvents_ = false;
    if (events) {
        // The event and album a load picked are no change of the user's; the folder chosen and the key
        // typed still are (a refused key must not lose them, nor leave without asking).
        const AppSettings form = formSettings();
        // Only these two fields of the baseline move. Copying the whole form would make a newly
        // typed key or a new folder look saved.
        shown_.linkId = form.linkId;
        shown_.albumId = form.albumId;
    }
    redraw();
}

// Ends in one of three ways: a failure shows an error, a chosen folder replaces the old one and
// clears the error, and a cancelled dialog changes nothing. The new folder is not stored until the
// form is saved.
QCoro::Task<void> SetupScreen::chooseFolder() {
    QPointer<SetupScreen> self(this);
    // The coroutine holds its own share of the picker, so it stays alive even if the screen is
    // destroyed while the dialog is open.
    auto picker = folderPicker_;
    auto picking = picker->pickFolder(FolderPicker::startFolder(watchFolder_),
                                      localizer_.text(MessageKey::chooseFolderDialogTitle));
    const Result<std::optional<QString>> chosen = co_await std::move(picking);
    if (!self) {
        co_return;
    }
    if (!chosen) {
        formError_ = QStringLiteral("Folder selection failed: ") + chosen.failure().detail;
    } else if (chosen.value()) {
        watchFolder_ = chosen.value();
        formError_.reset();
    } else {
        // An empty answer is a cancel, so folder and error line stay as they are and no redraw is
        // needed.
        co_return;
    }
    redraw();
}

// Asks whether waiting files keep their target, move to the new one or are left. It blocks until
// answered while running an event loop of its own, so the caller has to check afterwards that the
// screen and the controller still exist.
AppController::WaitingChoice SetupScreen::askAboutWaitingFiles(int waiting, const AppSettings& next) {
    QString text = waiting == 1 ? localizer_.text(MessageKey::changeTargetTextOne)
                                : localizer_.text(MessageKey::changeTargetText).arg(waiting);
    // Both events by name: a choice between two ids is no choice.
    const std::optional<UploadDestination> to = TargetSwitch::destinationOf(next);
    // The line with the two names is added only when both are known; otherwise the question stands
    // without it.
    if (const std::optional<QString> from = controller_.waitingTargetName(next); from && to) {
        text += QStringLiteral("\n\n") +
                localizer_.text(MessageKey::changeTargetEvents).arg(*from, to->shownName());
    }
    QMessageBox box(QMessageBox::Question, localizer_.text(MessageKey::changeTargetTitle), text,
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("changeTargetQuestion"));
    box.setTextFormat(Qt::PlainText);
    QPushButton* keep = box.addButton(localizer_.text(MessageKey::keepTargetButton), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("keepTargetButton"));
    QPushButton* move = box.addButton(localizer_.text(MessageKey::moveTargetButton), QMessageBox::AcceptRole);
    move->setObjectName(QStringLiteral("moveTargetButton"));
    QPushButton* leave =
        box.addButton(localizer_.text(MessageKey::leaveWaitingButton), QMessageBox::DestructiveRole);
    leave->setObjectName(QStringLiteral("leaveWaitingButton"));
    // Where they were going is what was chosen when they were found: the safe answer.
    box.setDefaultButton(keep);
    // Escape and closing the box therefore end in the last return, the same as pressing Keep.
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == move) {
        return AppController::WaitingChoice::MoveToNewTarget;
    }
    if (box.clickedButton() == leave) {
        return AppController::WaitingChoice::Leave;
    }
    return AppController::WaitingChoice::KeepTheirTarget;
}

// Waits for the restored queue, asks about waiting files if the target changes, stores the
// settings and only then deals with those files. The screen and the controller are checked again
// after each wait and after the question. If either is gone before the save begins, it ends early
// with a success result.
QCoro::Task<Result<void>> SetupScreen::saveSettings() {
    QPointer<SetupScreen> self(this);
    // Taken once at the start, so the count of waiting files, the question and the save all refer
    // to the same target.
    const AppSettings settings = formSettings();
    const std::optional<QString> key = settings.apiKey;
    // The member is a reference and cannot tell whether its object still exists; this pointer
    // turns null when the controller is destroyed.
    QPointer<AppController> controller(&controller_);
    // A switch of event or album with files still waiting for the old one: ask where they go (the
    // stored ones too, when the save comes right after the start).
    auto restored = controller->untilQueueRestored();
    co_await std::move(restored);
    if (!self || !controller) {
        co_return Result<void>();
    }
    // Counted only after the queue is restored, since files from the last run would be missing
    // before that. With 0 no question appears and the choice has no files to act on.
    const int waiting = controller->waitingForOtherTarget(settings);
    const AppController::WaitingChoice choice =
        waiting > 0 ? askAboutWaitingFiles(waiting, settings) : AppController::WaitingChoice::KeepTheirTarget;
    // The question box ran an event loop, in which the screen or the controller may have been
    // destroyed.
    if (!self || !controller) {
        co_return Result<void>();
    }
    auto saving = controller->saveSettings(settings);
    const Result<void> saved = co_await std::move(saving);
    if (!saved || !self || !controller) {
        co_return saved;  // a failure is not shown; the form stays as it is
    }
    // Comes after the successful save, so a failed one leaves the waiting files where they were.
    controller->settleWaiting(choice);
    // Shows the key as it was saved: without surrounding blanks, or the stored one if the field
    // was empty.
    apiKeyField_->setText(key.value_or(QString()));
    // The new baseline must be taken after the key field is set; from here on hasUnsavedChanges
    // compares with this state.
    shown_ = formSettings();
    // Calling an empty std::function throws, so a screen made without a message callback skips
    // this.
    if (showMessage_) {
        // The settings are stored either way; say so plainly when the key did not reach the keychain.
        showMessage_(localizer_.text(controller->keyNotStored() ? MessageKey::keyNotStoredMessage
                                                                : MessageKey::settingsSavedMessage));
    }
    co_return Result<void>();
}

// Goes through saveSettings, so the question about waiting files comes here as well, and a failed
// save starts nothing.
QCoro::Task<void> SetupScreen::saveAndStart() {
    QPointer<SetupScreen> self(this);
    QPointer<AppController> controller(&controller_);
    auto saving = saveSettings();
    const Result<void> saved = co_await std::move(saving);
    // Only the controller is needed from here on; the start goes ahead even if the screen was
    // closed during the save.
    if (!saved || !controller) {
        co_return;
    }
    // A refusal (the folder is gone, say) is shown on the status screen, where this leads.
    auto starting = controller->startWatching();
    co_await std::move(starting);
    // The signal needs the screen itself, which may have gone while the start was awaited.
    // SetupSettingsPage closes itself on it.
    if (self) {
        Q_EMIT startedFromTheForm();
    }
}

}  // namespace quillmora
