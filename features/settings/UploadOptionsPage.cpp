/*
 * Shows the upload options as check boxes, choice boxes and a speed field, and stores a change
 * without a save button. The constructor builds the controls, fills them from the controller's
 * settings and only then connects them, so that filling them does not trigger a save. Most
 * controls lead straight to save, which writes the whole page into a copy of the current settings.
 * The speed field goes through a short timer first, and starting with the session bypasses the
 * settings and asks the autostart directly.
 */
#include "features/settings/UploadOptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppController.h"
#include "common/Detached.h"
#include "features/settings/PageFrame.h"
#include "l10n/Localizer.h"
#include "ports/SessionAutostart.h"
#include "ui/AppBar.h"
#include "ui/Card.h"
#include "ui/ElidingComboBox.h"
#include "ui/Mnemonics.h"
#include "ui/PageScroll.h"

namespace quillmora {

namespace {

// Only a suggestion for the field while no limit is stored; it is saved once the limit box is
// ticked.
constexpr int kDefaultLimit = 10;

// The left margin suits hints under a check box. Choices with a label have no box to line up with,
// so their callers set it back to 0.
QLabel* hintLabel(QWidget* parent) {
    auto* hint = new QLabel(parent);
    hint->setProperty("hint", true);
    hint->setWordWrap(true);
    hint->setContentsMargins(28, 0, 0, 4);  // under its check box's text
    return hint;
}

// Holding the button down repeats its click, so the speed keeps stepping; the settle timer keeps
// such a run from storing each step.
QPushButton* stepButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("stepButton", true);
    button->setAutoRepeat(true);
    return button;
}

// A labelled choice with its hint below it, added to `body`; the box holds `values` as its items' data,
// their words set when the page is translated.
QComboBox* addChoice(QWidget* card, QVBoxLayout* body, const QString& name, const QList<int>& values,
                     QLabel** label, QLabel** hint) {
    *label = new QLabel(card);
    // The items start without words and carry only their value as data. The selection is found and
    // stored by that value, so a change of language cannot alter what is saved.
    auto* box = new ElidingComboBox(card);
    box->setObjectName(name);
    for (const int value : values) {
        box->addItem(QString(), value);
    }
    (*label)->setBuddy(box);
    *hint = hintLabel(card);
    (*hint)->setContentsMargins(0, 0, 0, 4);
    auto* row = new QHBoxLayout();
    row->addWidget(*label, 1);
    row->addWidget(box);
    body->addLayout(row);
    body->addWidget(*hint);
    return box;
}

}  // namespace

// The order matters here: controls, then stored values, then the timer, then the connections. A
// connection made before the values are set would call save with a half-filled page and a timer
// that does not exist yet.
UploadOptionsPage::UploadOptionsPage(PageContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), appBar_(new AppBar(AppBar::Leading::Back, this)) {
    QVBoxLayout* layout =
        PageFrame::install(this, QStringLiteral("uploadOptionsPage"), appBar_, context_.navigator);
    // The options outgrow a small window: they scroll under the bar.
    QScrollArea* scroll = PageScroll::create(this);
    auto* holder = new QWidget(scroll);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 16);
    auto* card = new Card(holder);
    card->setMaximumWidth(500);
    QVBoxLayout* body = card->body();

    startAtLaunch_ = new QCheckBox(card);
    startAtLaunch_->setObjectName(QStringLiteral("startAtLaunchBox"));
    resumeAfterInterruption_ = new QCheckBox(card);
    resumeAfterInterruption_->setObjectName(QStringLiteral("resumeAfterInterruptionBox"));
    uploadCopiesAgain_ = new QCheckBox(card);
    uploadCopiesAgain_->setObjectName(QStringLiteral("uploadCopiesAgainBox"));
    startWithSession_ = new QCheckBox(card);
    startWithSession_->setObjectName(QStringLiteral("startWithSessionBox"));
    // Without an autostart the box is hidden but still made, so the layout, the translation and
    // the connections need no special case.
    startWithSession_->setVisible(context_.autostart != nullptr);
    photosFirst_ = new QCheckBox(card);
    photosFirst_->setObjectName(QStringLiteral("photosFirstBox"));
    photosFirstHint_ = hintLabel(card);
    uploadLimit_ = new QCheckBox(card);
    uploadLimit_->setObjectName(QStringLiteral("uploadLimitBox"));
    uploadLimitField_ = new QSpinBox(card);
    uploadLimitField_->setObjectName(QStringLiteral("uploadLimitField"));
    // The range starts at 1 because 0 means no limit in the settings, and that is expressed by the
    // check box alone.
    uploadLimitField_->setRange(1, AppSettings::kMaxUploadLimitMbitPerSecond);
    // The style sheet cannot draw the field's own arrows inside its rounded frame: buttons beside it.
    uploadLimitField_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    uploadLimitField_->setAlignment(Qt::AlignRight);
    slower_ = stepButton(QStringLiteral("\u2212"), QStringLiteral("uploadLimitDown"), card);
    faster_ = stepButton(QStringLiteral("+"), QStringLiteral("uploadLimitUp"), card);
    uploadLimitHint_ = hintLabel(card);
    parallelLabel_ = new QLabel(card);
    parallel_ = new ElidingComboBox(card);
    parallel_->setObjectName(QStringLiteral("parallelUploadsField"));
    // Each item's text is its number, which needs no translation, so retranslate leaves these
    // items alone.
    for (int count = 1; count <= AppSettings::kMaxParallelUploads; ++count) {
        parallel_->addItem(QString::number(count), count);
    }
    parallelLabel_->setBuddy(parallel_);
    parallelHint_ = hintLabel(card);
    parallelHint_->setContentsMargins(0, 0, 0, 4);
    auto* parallelRow = new QHBoxLayout();
    parallelRow->addWidget(parallelLabel_, 1);
    parallelRow->addWidget(parallel_);
    auto* limitRow = new QHBoxLayout();
    limitRow->setSpacing(6);
    limitRow->addWidget(uploadLimit_, 1);
    limitRow->addWidget(slower_);
    limitRow->addWidget(uploadLimitField_);
    limitRow->addWidget(faster_);

    body->addWidget(startAtLaunch_);
    body->addWidget(resumeAfterInterruption_);
    body->addWidget(startWithSession_);
    body->addWidget(photosFirst_);
    body->addWidget(photosFirstHint_);
    body->addWidget(uploadCopiesAgain_);
    body->addLayout(limitRow);
    body->addWidget(uploadLimitHint_);
    // The order Original, Large, Web must match the list of names in retranslate, which are
    // assigned by position.
    uploadSize_ = addChoice(card, body, QStringLiteral("uploadSizeField"),
                            {static_cast<int>(UploadSize::Original), static_cast<int>(UploadSize::Large),
                             static_cast<int>(UploadSize::Web)},
                            &uploadSizeLabel_, &uploadSizeHint_);
    // Here position and value are the same, 0 to 5, and retranslate relies on it when it words the
    // items.
    minRating_ = addChoice(card, body, QStringLiteral("minRatingField"), {0, 1, 2, 3, 4, 5}, &minRatingLabel_,
                           &minRatingHint_);
    // These values come from AppSettings, so retranslate words them by their data and not by their
    // position.
    hold_ = addChoice(card, body, QStringLiteral("holdField"),
                      QList<int>(std::begin(AppSettings::kHoldChoices), std::end(AppSettings::kHoldChoices)),
                      &holdLabel_, &holdHint_);
    // Upload, Photos, Pause is the order in which retranslate names items 0, 1 and 2; a change
    // here needs the same change there.
    metered_ = addChoice(card, body, QStringLiteral("meteredField"),
                         {static_cast<int>(MeteredPolicy::Upload), static_cast<int>(MeteredPolicy::Photos),
                          static_cast<int>(MeteredPolicy::Pause)},
                         &meteredLabel_, &meteredHint_);
    body->addLayout(parallelRow);
    body->addWidget(parallelHint_);
    centre->addStretch();
    // Aligned to the top, the card keeps its own height in a tall window and is not stretched down
    // the page.
    centre->addWidget(card, 100, Qt::AlignTop);
    centre->addStretch();
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    const AppSettings& settings = context_.controller.settings();
    startAtLaunch_->setChecked(settings.startWatchingAtLaunch);
    resumeAfterInterruption_->setChecked(settings.resumeAfterInterruption);
    uploadCopiesAgain_->setChecked(settings.uploadCopiesAgain);
    // The session start is read from the autostart itself, as it is not part of AppSettings. A
    // null autostart leaves the box unticked.
    startWithSession_->setChecked(context_.autostart && context_.autostart->isEnabled());
    photosFirst_->setChecked(settings.photosFirst);
    // A stored 0 gives an unticked box with 10 in the field; a stored 25 gives a ticked box with
    // 25.
    uploadLimit_->setChecked(settings.uploadLimitMbitPerSecond > 0);
    uploadLimitField_->setValue(settings.uploadLimitMbitPerSecond > 0 ? settings.uploadLimitMbitPerSecond
                                                                      : kDefaultLimit);
    // The box's toggled signal is not connected yet, so the field and its buttons are brought into
    // line by hand.
    showLimitEnabled();
    // The settings hold values, not positions, so each is looked up in the items' data: one
    // parallel upload is found at index 0. A value that is not among the items gives -1 and leaves
    // the box without a selection.
    parallel_->setCurrentIndex(parallel_->findData(settings.parallelUploads));
    uploadSize_->setCurrentIndex(uploadSize_->findData(static_cast<int>(settings.uploadSize)));
    minRating_->setCurrentIndex(minRating_->findData(settings.minRating));
    hold_->setCurrentIndex(hold_->findData(settings.holdSeconds));
    metered_->setCurrentIndex(metered_->findData(static_cast<int>(settings.meteredPolicy)));

    // Must exist before the first connection to save, which stops it on every call.
    limitSettled_ = new QTimer(this);
    limitSettled_->setSingleShot(true);
    // Every further change restarts the 400 ms. Changes at 0, 100 and 300 ms therefore lead to one
    // save, at about 700 ms.
    limitSettled_->setInterval(400);
    connect(limitSettled_, &QTimer::timeout, this, &UploadOptionsPage::save);
    connect(startAtLaunch_, &QCheckBox::toggled, this, &UploadOptionsPage::save);
    connect(resumeAfterInterruption_, &QCheckBox::toggled, this, &UploadOptionsPage::save);
    connect(uploadCopiesAgain_, &QCheckBox::toggled, this, &UploadOptionsPage::save);
    connect(photosFirst_, &QCheckBox::toggled, this, &UploadOptionsPage::save);
    connect(parallel_, &QComboBox::currentIndexChanged, this, &UploadOptionsPage::save);
    connect(uploadSize_, &QComboBox::currentIndexChanged, this, &UploadOptionsPage::save);
    connect(minRating_, &QComboBox::currentIndexChanged, this, &UploadOptionsPage::save);
    connect(hold_, &QComboBox::currentIndexChanged, this, &UploadOptionsPage::save);
    connect(metered_, &QComboBox::currentIndexChanged, this, &UploadOptionsPage::save);
    // A tick affects both the look of the field and the stored value, so it needs the two calls,
    // without the delay used for typing.
    connect(uploadLimit_, &QCheckBox::toggled, this, [this] {
        showLimitEnabled();
        save();
    });
    // Stepping stays inside the field's range and raises valueChanged, so the buttons reach the
    // settings by the same delayed path as typing.
    connect(slower_, &QPushButton::clicked, uploadLimitField_, &QSpinBox::stepDown);
    connect(faster_, &QPushButton::clicked, uploadLimitField_, &QSpinBox::stepUp);
    // The overload without arguments is picked on purpose: start(int) would take the new speed as
    // an interval in milliseconds.
    connect(uploadLimitField_, &QSpinBox::valueChanged, limitSettled_, qOverload<>(&QTimer::start));
    connect(startWithSession_, &QCheckBox::toggled, this, &UploadOptionsPage::toggleAutostart);
    connect(&context_.localizer, &Localizer::changed, this, &UploadOptionsPage::retranslate);
    retranslate();
}

// The field keeps its number while disabled, so ticking the box again brings back the limit shown
// before.
void UploadOptionsPage::showLimitEnabled() {
    const bool on = uploadLimit_->isChecked();
    uploadLimitField_->setEnabled(on);
    slower_->setEnabled(on);
    faster_->setEnabled(on);
}

// Reads every control of the page except the session start, whichever one changed. It begins with
// a copy of the controller's settings, so what this page does not show, such as the watch folder
// and the key, is passed on as it was.
void UploadOptionsPage::save() {
    // This save already takes in the field's current number, so a pending timer would only store
    // the same again.
    limitSettled_->stop();
    AppSettings settings = context_.controller.settings();
    settings.startWatchingAtLaunch = startAtLaunch_->isChecked();
    settings.resumeAfterInterruption = resumeAfterInterruption_->isChecked();
    settings.uploadCopiesAgain = uploadCopiesAgain_->isChecked();
    settings.photosFirst = photosFirst_->isChecked();
    // An unticked box is stored as 0, whatever number the field still shows.
    settings.uploadLimitMbitPerSecond = uploadLimit_->isChecked() ? uploadLimitField_->value() : 0;
    // Without a selection currentData is invalid and toInt gives 0; the lower bound turns that
    // into one upload at a time.
    settings.parallelUploads = std::max(1, parallel_->currentData().toInt());
    // The items carry the enum's value as an int, so the cast leads back to the same enumerator.
    settings.uploadSize = static_cast<UploadSize>(uploadSize_->currentData().toInt());
    settings.minRating = minRating_->currentData().toInt();
    settings.holdSeconds = hold_->currentData().toInt();
    settings.meteredPolicy = static_cast<MeteredPolicy>(metered_->currentData().toInt());
    // The slot returns without waiting for the save to end.
    Detached::run(context_.controller.saveSettings(std::move(settings)), "Saving the upload options");
}

// The box has already changed when this runs. If the autostart accepts the new state, or there is
// none, nothing is left to do; otherwise the box goes back to the real state and a message says
// so.
void UploadOptionsPage::toggleAutostart(bool enabled) {
    if (!context_.autostart || context_.autostart->setEnabled(enabled)) {
        return;
    }
    // Without the blocker, setting the box back would raise toggled and call this method again. It
    // lasts until the end of the method.
    const QSignalBlocker quiet(startWithSession_);
    startWithSession_->setChecked(context_.autostart->isEnabled());
    context_.showMessage(context_.localizer.text(MessageKey::autostartFailed));
}

// Changes words only. Neither setItemText nor setSuffix raises the signals connected to save, so a
// change of language stores nothing.
void UploadOptionsPage::retranslate() {
    const Localizer& l = context_.localizer;
    appBar_->setTitle(l.text(MessageKey::uploadOptionsTitle));
    appBar_->setLeadingLabel(l.text(MessageKey::backLabel));
    startAtLaunch_->setText(l.text(MessageKey::startAtLaunchOption));
    resumeAfterInterruption_->setText(l.text(MessageKey::resumeAfterInterruptionOption));
    uploadCopiesAgain_->setText(l.text(MessageKey::uploadCopiesAgainOption));
    startWithSession_->setText(l.text(MessageKey::startWithSessionOption));
    photosFirst_->setText(l.text(MessageKey::photosFirstOption));
    photosFirstHint_->setText(l.text(MessageKey::photosFirstHint));
    uploadLimit_->setText(l.text(MessageKey::uploadLimitOption));
    uploadLimitField_->setSuffix(l.text(MessageKey::mbitPerSecondSuffix));
    uploadLimitField_->setAccessibleName(l.text(MessageKey::uploadLimitOption));
    slower_->setAccessibleName(l.text(MessageKey::uploadLimitSlower));
    faster_->setAccessibleName(l.text(MessageKey::uploadLimitFaster));
    uploadLimitHint_->setText(l.text(MessageKey::uploadLimitHint));
    // One string goes through all the mark calls of a run and is new for each run, so nothing is
    // carried over from the previous language's labels.
    QString taken;
    parallelLabel_->setText(Mnemonics::mark(l.text(MessageKey::parallelUploadsOption), taken));
    parallel_->setAccessibleName(l.text(MessageKey::parallelUploadsOption));
    parallelHint_->setText(l.text(MessageKey::parallelUploadsHint));
    uploadSizeLabel_->setText(Mnemonics::mark(l.text(MessageKey::uploadSizeOption), taken));
    uploadSize_->setAccessibleName(l.text(MessageKey::uploadSizeOption));
    // Indexed by the item's position, so it needs one name for each size given to addChoice, in
    // the same order.
    const MessageKey sizeNames[] = {MessageKey::uploadSizeOriginal, MessageKey::uploadSizeLarge,
                                    MessageKey::uploadSizeWeb};
    for (int index = 0; index < uploadSize_->count(); ++index) {
        uploadSize_->setItemText(index, l.text(sizeNames[index]));
    }
    uploadSizeHint_->setText(l.text(MessageKey::uploadSizeHint));
    minRatingLabel_->setText(Mnemonics::mark(l.text(MessageKey::minRatingOption), taken));
    minRating_->setAccessibleName(l.text(MessageKey::minRatingOption));
    minRating_->setItemText(0, l.text(MessageKey::minRatingEvery));
    minRating_->setItemText(1, l.text(MessageKey::minRatingOneStar));
    // Items 0 and 1 have wordings of their own; from 2 on the number is put into a common text, so
    // item 3 is worded with 3.
    for (int stars = 2; stars < minRating_->count(); ++stars) {
        minRating_->setItemText(stars, l.text(MessageKey::minRatingStars).arg(stars));
    }
    minRatingHint_->setText(l.text(MessageKey::minRatingHint));
    holdLabel_->setText(Mnemonics::mark(l.text(MessageKey::holdOption), taken));
    hold_->setAccessibleName(l.text(MessageKey::holdOption));
    for (int index = 0; index < hold_->count(); ++index) {
        const int seconds = hold_->itemData(index).toInt();
        // The values 0, 60 and 300 have their own texts; any other, such as 30, has its seconds
        // put into the general one.
        hold_->setItemText(index, seconds == 0     ? l.text(MessageKey::holdNone)
                                  : seconds == 60  ? l.text(MessageKey::holdOneMinute)
                                  : seconds == 300 ? l.text(MessageKey::holdFiveMinutes)
                                                   : l.text(MessageKey::holdSecondsChoice).arg(seconds));
    }
    holdHint_->setText(l.text(MessageKey::holdHint));
    meteredLabel_->setText(Mnemonics::mark(l.text(MessageKey::meteredOption), taken));
    metered_->setAccessibleName(l.text(MessageKey::meteredOption));
    // These three follow the order in which the constructor added the policies.
    metered_->setItemText(0, l.text(MessageKey::meteredUpload));
    metered_->setItemText(1, l.text(MessageKey::meteredPhotos));
    metered_->setItemText(2, l.text(MessageKey::meteredPause));
    meteredHint_->setText(l.text(MessageKey::meteredHint));
}

}  // namespace quillmora
