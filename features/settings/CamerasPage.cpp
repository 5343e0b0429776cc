/*
 * Builds the page for a built-in FTP receiver that cameras upload to, and keeps it in step with
 * the stored settings and the receiver's state. Inputs flow out through edited(), which save(),
 * addCamera() and removeCamera() put into a copy of the stored settings before handing it to
 * AppController::saveSettings(). Display flows back through refresh(), which rewrites the live
 * parts after an edit, on AppController::changed and when another camera is picked. retranslate()
 * sets the texts and ends in refresh(). Password renewal and the self test run as detached
 * coroutines that hold the page by QPointer, so the page may close while they wait.
 */
#include "features/settings/CamerasPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppController.h"
#include "common/Detached.h"
#include "features/settings/PageFrame.h"
#include "l10n/Localizer.h"
#include "ui/AppBar.h"
#include "ui/Card.h"
#include "ui/ElidingComboBox.h"

namespace quillmora {

namespace {

// The values a camera's menu asks for, in the order cameras ask.
enum SetupRow {
    // The values double as indices into setupNames_ and setupValues_, and as positions in the key
    // table in retranslate(). A new row has to be added at the same place in both lists.
    kCameraRow,
    kAddressRow,
    kPortRow,
    kModeRow,
    kUserRow,
    kPasswordRow,
    kFolderRow,
    kTlsRow,
    kPrintRow
};
// Must equal the number of SetupRow values: the constructor creates this many labels, and
// refresh() indexes them by row without a bounds check.
constexpr int kSetupRows = 9;

QLabel* hintLabel(QWidget* parent) {
    auto* hint = new QLabel(parent);
    hint->setProperty("hint", true);
    hint->setWordWrap(true);
    return hint;
}

QLabel* heading(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("semibold", true);
    return label;
}

// QSpinBox clamps what setValue() is given to this range, so a stored 80 would appear as 1024. The
// group separator stays off because a port reads as 50000, not as 50,000.
QSpinBox* portField(const QString& name, QWidget* parent) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(name);
    field->setRange(1024, 65535);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setAlignment(Qt::AlignRight);
    field->setGroupSeparatorShown(false);
    return field;
}

// Maps a refusal to the text of its line in the list. There is no default case, so a compiler that
// checks enum switches can point out a reason added later; until it gets a case, such a reason
// falls through to the idle text, as None does.
MessageKey refusalKey(ReceiverRefusal reason) {
    switch (reason) {
        case ReceiverRefusal::WrongPassword:
            return MessageKey::cameraRefusalWrongPassword;
        case ReceiverRefusal::Anonymous:
            return MessageKey::cameraRefusalAnonymous;
        case ReceiverRefusal::LockedOut:
            return MessageKey::cameraRefusalLockedOut;
        case ReceiverRefusal::TooManyConnections:
            return MessageKey::cameraRefusalTooMany;
        case ReceiverRefusal::TlsRequired:
            return MessageKey::cameraRefusalTlsRequired;
        case ReceiverRefusal::TlsFailed:
            return MessageKey::cameraRefusalTlsFailed;
        case ReceiverRefusal::OutsideFolder:
            return MessageKey::cameraRefusalOutside;
        case ReceiverRefusal::ActiveAddress:
            return MessageKey::cameraRefusalActive;
        case ReceiverRefusal::PassiveBlocked:
            return MessageKey::cameraRefusalPassive;
        case ReceiverRefusal::FileTooLarge:
            return MessageKey::cameraRefusalTooLarge;
        case ReceiverRefusal::NoSpace:
            return MessageKey::cameraRefusalNoSpace;
        case ReceiverRefusal::Idle:
        case ReceiverRefusal::None:
            break;
    }
    return MessageKey::cameraRefusalIdle;
}

}  // namespace

// Works in a fixed order: create the widgets without texts, load the stored values, connect the
// signals, then let retranslate() fill in the rest. Loading comes before connecting so that
// setChecked() and setValue() do not set off save() while the form is half filled.
CamerasPage::CamerasPage(PageContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), appBar_(new AppBar(AppBar::Leading::Back, this)) {
    QVBoxLayout* layout =
        PageFrame::install(this, QStringLiteral("camerasPage"), appBar_, context_.navigator);
    QWidget* column = nullptr;
    QVBoxLayout* cards = PageFrame::scrollingColumn(layout, 560, &column);
    // The receiver itself.
    auto* receiverCard = new Card(column);
    QVBoxLayout* body = receiverCard->body();
    enabled_ = new QCheckBox(receiverCard);
    enabled_->setObjectName(QStringLiteral("cameraReceiverBox"));
    hint_ = hintLabel(receiverCard);
    auto* form = new QFormLayout();
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    addressLabel_ = new QLabel(receiverCard);
    address_ = new ElidingComboBox(receiverCard);
    address_->setObjectName(QStringLiteral("cameraAddressField"));
    addressLabel_->setBuddy(address_);
    portLabel_ = new QLabel(receiverCard);
    port_ = portField(QStringLiteral("cameraPortField"), receiverCard);
    portLabel_->setBuddy(port_);
    passiveLabel_ = new QLabel(receiverCard);
    passiveFirst_ = portField(QStringLiteral("cameraPassiveFirstField"), receiverCard);
    passiveLast_ = portField(QStringLiteral("cameraPassiveLastField"), receiverCard);
    passiveLabel_->setBuddy(passiveFirst_);
    auto* passiveRow = new QHBoxLayout();
    passiveRow->addWidget(passiveFirst_, 1);
    passiveRow->addWidget(new QLabel(QStringLiteral("\u2013"), receiverCard));
    passiveRow->addWidget(passiveLast_, 1);
    encryptionLabel_ = new QLabel(receiverCard);
    encryption_ = new ElidingComboBox(receiverCard);
    encryption_->setObjectName(QStringLiteral("cameraEncryptionField"));
    // The item data is what edited() stores, while the constructor selects by position and
    // retranslate() names the items by position. Index 0 must therefore stay "not required" and
    // index 1 "required". The texts are empty until retranslate() runs.
    encryption_->addItem(QString(), false);
    encryption_->addItem(QString(), true);
    encryptionLabel_->setBuddy(encryption_);
    form->addRow(addressLabel_, address_);
    form->addRow(portLabel_, port_);
    form->addRow(passiveLabel_, passiveRow);
    form->addRow(encryptionLabel_, encryption_);
    folderPerCamera_ = new QCheckBox(receiverCard);
    folderPerCamera_->setObjectName(QStringLiteral("cameraFolderPerCameraBox"));
    subfolderHint_ = hintLabel(receiverCard);
    state_ = new QLabel(receiverCard);
    state_->setObjectName(QStringLiteral("cameraReceiverState"));
    state_->setWordWrap(true);
    // Plain text keeps Qt from reading anything in an inserted value as markup. The other labels
    // that show values from the receiver do the same.
    state_->setTextFormat(Qt::PlainText);
    notStored_ = hintLabel(receiverCard);
    body->addWidget(enabled_);
    body->addWidget(hint_);
    body->addLayout(form);
    body->addWidget(folderPerCamera_);
    body->addWidget(subfolderHint_);
    body->addWidget(state_);
    body->addWidget(notStored_);
    // Inserting at count() - 1 puts the card in front of the column's last item, which stays last.
    // The cards therefore appear in the order in which they are inserted here.
    cards->insertWidget(cards->count() - 1, receiverCard);

    // The cameras, live.
    auto* camerasCard = new Card(column);
    body = camerasCard->body();
    camerasHeading_ = heading(camerasCard);
    // Left empty here: refresh() clears and refills this layout with one row per camera.
    cameraRows_ = new QVBoxLayout();
    cameraRows_->setSpacing(6);
    nameLabel_ = new QLabel(camerasCard);
    name_ = new QLineEdit(camerasCard);
    name_->setObjectName(QStringLiteral("cameraNameField"));
    name_->setMaxLength(32);
    nameLabel_->setBuddy(name_);
    add_ = new QPushButton(camerasCard);
    add_->setObjectName(QStringLiteral("addCameraButton"));
    nameHint_ = hintLabel(camerasCard);
    auto* addRow = new QHBoxLayout();
    addRow->addWidget(nameLabel_);
    addRow->addWidget(name_, 1);
    addRow->addWidget(add_);
    body->addWidget(camerasHeading_);
    body->addLayout(cameraRows_);
    body->addLayout(addRow);
    body->addWidget(nameHint_);
    cards->insertWidget(cards->count() - 1, camerasCard);

    // What to enter in the camera, in large type, copyable.
    auto* setupCard = new Card(column);
    body = setupCard->body();
    setupHeading_ = heading(setupCard);
    setupForm_ = new QFormLayout();
    setupCamera_ = new ElidingComboBox(setupCard);
    setupCamera_->setObjectName(QStringLiteral("setupCameraField"));
    QFont large = font();
    // Scales with the page's own font: 10 pt gives 13.5 pt.
    large.setPointSizeF(large.pointSizeF() * 1.35);
    for (int row = 0; row < kSetupRows; ++row) {
        auto* name = new QLabel(setupCard);
        name->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);  // never cut short
        auto* value = new QLabel(setupCard);
        value->setFont(large);
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setWordWrap(true);
        value->setObjectName(QStringLiteral("setupValue%1").arg(row));
        setupNames_.append(name);
        setupValues_.append(value);
        // The camera row shows the combo box in place of a value. Its label is still created and
        // appended, only hidden, so that setupValues_[row] matches SetupRow for the rows after it.
        if (row == kCameraRow) {
            name->setBuddy(setupCamera_);
            setupForm_->addRow(name, setupCamera_);
            value->hide();
        } else {
            setupForm_->addRow(name, value);
        }
    }
    copy_ = new QPushButton(setupCard);
    copy_->setObjectName(QStringLiteral("copySetupButton"));
    auto* copyRow = new QHBoxLayout();
    copyRow->addStretch();
    copyRow->addWidget(copy_);
    body->addWidget(setupHeading_);
    body->addLayout(setupForm_);
    body->addLayout(copyRow);
    cards->insertWidget(cards->count() - 1, setupCard);

    // The test, and what was turned away.
    auto* testCard = new Card(column);
    body = testCard->body();
    test_ = new QPushButton(testCard);
    test_->setObjectName(QStringLiteral("testReceiverButton"));
    testResult_ = hintLabel(testCard);
    testResult_->setObjectName(QStringLiteral("testReceiverResult"));
    testResult_->setTextFormat(Qt::PlainText);
    refusalsHeading_ = heading(testCard);
    refusals_ = new QLabel(testCard);
    refusals_->setObjectName(QStringLiteral("cameraRefusals"));
    refusals_->setTextFormat(Qt::PlainText);
    refusals_->setWordWrap(true);
    auto* testRow = new QHBoxLayout();
    testRow->addWidget(test_);
    testRow->addStretch();
    body->addLayout(testRow);
    body->addWidget(testResult_);
    body->addWidget(refusalsHeading_);
    body->addWidget(refusals_);
    cards->insertWidget(cards->count() - 1, testCard);

    // The address is not set here, since address_ has no items yet; fillAddresses() selects it at
    // the end of the constructor.
    const CameraReceiverSettings& settings = context_.controller.settings().cameras;
    enabled_->setChecked(settings.enabled);
    port_->setValue(settings.port);
    passiveFirst_->setValue(settings.passiveFirst);
    passiveLast_->setValue(settings.passiveLast);
    encryption_->setCurrentIndex(settings.encryptionRequired ? 1 : 0);
    folderPerCamera_->setChecked(settings.folderPerCamera);

    // Collects quick changes to the port fields into one save. Typing 50000 passes through 5000,
    // which is a valid port too and emits valueChanged; each emission restarts the 600 ms, so only
    // the number that stands still is stored.
    settled_ = new QTimer(this);
    settled_->setSingleShot(true);
    settled_->setInterval(600);
    connect(settled_, &QTimer::timeout, this, &CamerasPage::save);
    connect(enabled_, &QCheckBox::toggled, this, &CamerasPage::save);
    connect(folderPerCamera_, &QCheckBox::toggled, this, &CamerasPage::save);
    // activated comes only from a choice made by the user, unlike currentIndexChanged. Filling the
    // boxes or selecting an entry in code therefore stores nothing.
    connect(address_, &QComboBox::activated, this, &CamerasPage::save);
    connect(encryption_, &QComboBox::activated, this, &CamerasPage::save);
    for (QSpinBox* field : {port_, passiveFirst_, passiveLast_}) {
        // The overload without arguments is picked on purpose: start(int) would take the new port
        // number as the timer's interval in milliseconds.
        connect(field, &QSpinBox::valueChanged, settled_, qOverload<>(&QTimer::start));
    }
    connect(add_, &QPushButton::clicked, this, &CamerasPage::addCamera);
    connect(name_, &QLineEdit::returnPressed, this, &CamerasPage::addCamera);
    // This signal also fires when code changes the index, so refresh() has to block it while it
    // rebuilds the box.
    connect(setupCamera_, &QComboBox::currentIndexChanged, this, &CamerasPage::refresh);
    connect(copy_, &QPushButton::clicked, this, &CamerasPage::copySetup);
    connect(test_, &QPushButton::clicked, this, &CamerasPage::runTest);
    // refresh() leaves the input fields alone, so a change elsewhere does not overwrite what is
    // being typed here.
    connect(&context_.controller, &AppController::changed, this, &CamerasPage::refresh);
    connect(&context_.localizer, &Localizer::changed, this, &CamerasPage::retranslate);
    // Also fills address_ for the first time. Before that, its current data is empty and edited()
    // would report no address.
    retranslate();
}

CamerasPage::~CamerasPage() {
    // A password is shown once: leaving the page that showed it hides it for good.
    for (const QString& user : std::as_const(shownPasswords_)) {
        context_.controller.cameraReceiver().forgetFreshPassword(user);
    }
}

// Rebuilds the address list from the addresses the laptop has now and selects the stored one.
// Called from retranslate(), so it runs when the page opens and when the language changes, not on
// every refresh(). An address that appears in between is listed the next time.
void CamerasPage::fillAddresses() {
    const Localizer& l = context_.localizer;
    const QString chosen = context_.controller.settings().cameras.address;
    const QSignalBlocker quiet(address_);
    address_->clear();
    // The entry for "no address" stays first and carries an empty string, which edited() hands on
    // as an empty address. Index 0 is also the fallback below.
    address_->addItem(l.text(MessageKey::cameraAddressNone), QString());
    QList<QHostAddress> addresses = CameraReceiver::laptopAddresses();
    // Compared as QHostAddress rather than as text, so that two spellings of one address count as
    // the same.
    if (!chosen.isEmpty() && !addresses.contains(QHostAddress(chosen))) {
        addresses.prepend(QHostAddress(chosen));  // kept while it is the setting, even when gone
    }
    for (const QHostAddress& address : addresses) {
        // The plain address goes in as item data even where the visible text is longer, as for
        // loopback. Selecting and saving work on the data and do not depend on the language.
        const QString text = address.toString();
        address_->addItem(address.isLoopback() ? l.text(MessageKey::cameraAddressLoopback).arg(text) : text,
                          text);
    }
    // findData() returns -1 when nothing matches; max() turns that into 0, the "no address" entry,
    // instead of leaving the box without a selection.
    address_->setCurrentIndex(std::max(0, address_->findData(chosen)));
}

// Returns the settings as the form shows them, without storing anything. It starts from the stored
// settings, so the list of users, which has no input field of its own, passes through unchanged;
// addCamera() and removeCamera() alter it afterwards.
CameraReceiverSettings CamerasPage::edited() const {
    CameraReceiverSettings cameras = context_.controller.settings().cameras;
    cameras.enabled = enabled_->isChecked();
    cameras.address = address_->currentData().toString();
    cameras.port = port_->value();
    // The two ends may be entered in either order: 50100 and 50000 are stored as 50000 to 50100.
    // The fields keep what was typed.
    cameras.passiveFirst = std::min(passiveFirst_->value(), passiveLast_->value());
    cameras.passiveLast = std::max(passiveFirst_->value(), passiveLast_->value());
    cameras.encryptionRequired = encryption_->currentData().toBool();
    cameras.folderPerCamera = folderPerCamera_->isChecked();
    return cameras;
}

// Stores the whole form if it differs from what is stored. Reached at once from the check boxes
// and combo boxes, and through settled_ from the port fields.
void CamerasPage::save() {
    // edited() below reads the port fields too, so a port change still waiting for the timer is
    // stored with this one and needs no second save.
    settled_->stop();
    AppSettings settings = context_.controller.settings();
    settings.cameras = edited();
    // Ends here when the form is back at the stored values, for example after a port was changed
    // and changed back within the timer's 600 ms.
    if (settings.cameras == context_.controller.settings().cameras) {
        return;
    }
    // The save is not awaited. refresh() shows what the controller and receiver report at this
    // moment, and AppController::changed brings a further refresh.
    Detached::run(context_.controller.saveSettings(std::move(settings)),
                  "Saving the camera receiver's settings");
    refresh();
}

// Takes the name from the field, stores it as a new user and selects it in the setup card, so that
// its values can be entered in the camera right away.
void CamerasPage::addCamera() {
    const QString user = name_->text().trimmed();
    AppSettings settings = context_.controller.settings();
    // Names are compared without regard to case, so "Front" is refused when "front" exists. A
    // refused name stays in the field, with the focus on it, to be corrected.
    if (!FtpReceiver::validUser(user) || settings.cameras.users.contains(user, Qt::CaseInsensitive)) {
        nameHint_->setText(context_.localizer.text(MessageKey::cameraNameInvalid));
        nameHint_->show();
        name_->setFocus();
        return;
    }
    nameHint_->hide();
    name_->clear();
    // Starts from the form and not from the stored settings, so an edit still waiting for settled_
    // is stored along with the new camera.
    settings.cameras = edited();
    settings.cameras.users.append(user);
    // Remembered so that the destructor drops this user's password from display when the page
    // closes.
    shownPasswords_.append(user);
    Detached::run(context_.controller.saveSettings(std::move(settings)), "Adding a camera");
    refresh();
    // Comes after refresh() because that call rebuilds the box from the stored users, and
    // findData() can find the name only there. Moving the selection runs refresh() again, which
    // then fills the setup card for the new camera.
    setupCamera_->setCurrentIndex(setupCamera_->findData(user));
}

// Takes the user out of the settings and has the receiver forget the password as a separate task;
// neither is awaited. As in addCamera(), pending edits on the form are stored too.
void CamerasPage::removeCamera(const QString& user) {
    AppSettings settings = context_.controller.settings();
    settings.cameras = edited();
    settings.cameras.users.removeAll(user);
    Detached::run(context_.controller.saveSettings(std::move(settings)), "Removing a camera");
    Detached::run(context_.controller.cameraReceiver().forget(user), "Removing a camera's password");
    refresh();
}

// Has the receiver make a new password and redraws the page when that is done, which is when the
// setup card can show it.
void CamerasPage::renewPassword(const QString& user) {
    shownPasswords_.append(user);
    QPointer<CamerasPage> self(this);
    Detached::run(
        [](QPointer<CamerasPage> page, CameraReceiver& receiver, QString who) -> QCoro::Task<void> {
            co_await receiver.renewPassword(who);
            // The page may have been closed during the wait; the QPointer is null then.
            if (page) {
                page->refresh();
            }
        }(self, context_.controller.cameraReceiver(), user),
        "Renewing a camera's password");
}

// Runs the receiver's self test and shows either that it passed or the step at which it failed.
// testing_ lets one test run at a time.
void CamerasPage::runTest() {
    if (testing_) {
        return;
    }
    testing_ = true;
    // refresh() may run while the test is under way; it reads testing_ and keeps the button
    // disabled.
    test_->setEnabled(false);
    testResult_->setText(context_.localizer.text(MessageKey::cameraTestRunning));
    QPointer<CamerasPage> self(this);
    Detached::run(
        [](QPointer<CamerasPage> page, CameraReceiver& receiver) -> QCoro::Task<void> {
            const FtpSelfTest::Result result = co_await receiver.testFromThisLaptop();
            // Checked before anything else is touched: from here on the texts, labels and flags
            // all belong to the page.
            if (!page) {
                co_return;
            }
            const Localizer& l = page->context_.localizer;
            // Stands unless failedAt is set. The failure texts replace it, and these alone take
            // the detail as an argument.
            QString text = l.text(MessageKey::cameraTestPassed);
            if (result.failedAt) {
                switch (*result.failedAt) {
                    case FtpSelfTest::Step::Connect:
                        text = l.text(MessageKey::cameraTestFailedConnect);
                        break;
                    case FtpSelfTest::Step::Encryption:
                        text = l.text(MessageKey::cameraTestFailedEncryption);
                        break;
                    case FtpSelfTest::Step::Login:
                        text = l.text(MessageKey::cameraTestFailedLogin);
                        break;
                    case FtpSelfTest::Step::DataConnection:
                        text = l.text(MessageKey::cameraTestFailedData);
                        break;
                    case FtpSelfTest::Step::Transfer:
                        text = l.text(MessageKey::cameraTestFailedTransfer);
                        break;
                }
                text = text.arg(result.detail);
            }
            page->testResult_->setText(text);
            // Cleared before refresh(), which decides from it whether the button comes back. If
            // the receiver stopped listening during the test, the button stays disabled.
            page->testing_ = false;
            page->refresh();
        }(self, context_.controller.cameraReceiver()),
        "Testing the camera receiver");
}

// Puts the setup card on the clipboard as one "name: value" line per row, in the current language.
// The password line carries just what the label shows, so it is the password itself only while
// that is on display.
void CamerasPage::copySetup() {
    QStringList lines;
    // Starts after kCameraRow, whose value label is hidden and has no text; the user name has a
    // row of its own.
    for (int row = kAddressRow; row < kSetupRows; ++row) {
        if (setupValues_[row]->isVisible()) {
            lines.append(setupNames_[row]->text() + QStringLiteral(": ") + setupValues_[row]->text());
        }
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    context_.showMessage(context_.localizer.text(MessageKey::cameraSetupCopied));
}

// Picks the sentence about the receiver in two steps: the state decides first, and only Failed
// goes on to the problem behind it.
QString CamerasPage::stateText() const {
    const Localizer& l = context_.localizer;
    const CameraReceiver& receiver = context_.controller.cameraReceiver();
    // These are the settings the receiver itself holds, not the controller's, so the address and
    // port named belong to the state being described.
    const CameraReceiverSettings& settings = receiver.settings();
    switch (receiver.state()) {
        case CameraReceiver::State::Off:
            return l.text(MessageKey::cameraStateOff);
        case CameraReceiver::State::NoAddress:
            return l.text(MessageKey::cameraStateNoAddress);
        case CameraReceiver::State::NoFolder:
            return l.text(MessageKey::cameraStateNoFolder);
        case CameraReceiver::State::NoCameras:
            return l.text(MessageKey::cameraStateNoCameras);
        case CameraReceiver::State::Starting:
            return l.text(MessageKey::cameraStateStarting);
        case CameraReceiver::State::Listening:
            return l.text(MessageKey::cameraStateListening).arg(settings.address).arg(settings.port);
        case CameraReceiver::State::Failed:
            break;
    }
    // A failure without a recorded problem counts as Other and ends in the general text.
    switch (receiver.problem().value_or(FtpReceiver::StartProblem::Other)) {
        case FtpReceiver::StartProblem::PortInUse:
            return l.text(MessageKey::cameraStatePortInUse).arg(settings.port);
        case FtpReceiver::StartProblem::AddressNotAvailable:
            return l.text(MessageKey::cameraStateAddressGone).arg(settings.address);
        case FtpReceiver::StartProblem::NoAccess:
            return l.text(MessageKey::cameraStateNoAccess);
        case FtpReceiver::StartProblem::NoFolder:
            return l.text(MessageKey::cameraStateNoFolder);
        case FtpReceiver::StartProblem::Other:
            break;
    }
    return l.text(MessageKey::cameraStateFailed);
}

// Redraws what can change while the page is open: state, camera rows, setup values, buttons and
// refusals. It rebuilds instead of comparing, so it can be called at any time after the
// constructor has made the widgets. It stores nothing.
void CamerasPage::refresh() {
    const Localizer& l = context_.localizer;
    AppController& controller = context_.controller;
    const CameraReceiver& receiver = controller.cameraReceiver();
    const CameraReceiverSettings& settings = controller.settings().cameras;
    state_->setText(stateText());
    // Shown only when the two settings work against each other: a folder per camera is ticked, but
    // subfolders are not included. It reads the check box, so it follows the click.
    subfolderHint_->setVisible(folderPerCamera_->isChecked() && !controller.settings().includeSubfolders);
    notStored_->setVisible(receiver.passwordsNotStored());

    // One row per camera: what it did, and its two buttons.
    while (QLayoutItem* item = cameraRows_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item;
    }
    const QList<CameraReceiver::Camera> cameras = receiver.cameras();
    for (const CameraReceiver::Camera& camera : cameras) {
        auto* row = new QHBoxLayout();
        auto* line = new QLabel(this);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        line->setObjectName(QStringLiteral("cameraLine_") + camera.user);
        // The last file's time is read in this branch alone, and it relies on camera.last being
        // set whenever files is above 0.
        if (camera.connected && camera.files > 0) {
            line->setText(l.text(MessageKey::cameraLineConnected)
                              .arg(camera.user, camera.from.toString())
                              .arg(camera.files)
                              .arg(QLocale().toString(camera.last->time(), QStringLiteral("HH:mm:ss"))));
        } else if (camera.connected) {
            line->setText(
                l.text(MessageKey::cameraLineConnectedNone).arg(camera.user, camera.from.toString()));
        } else {
            line->setText(l.text(MessageKey::cameraLineIdle).arg(camera.user).arg(camera.files));
        }
        auto* renew = new QPushButton(l.text(MessageKey::cameraRenewButton), this);
        renew->setObjectName(QStringLiteral("renewPassword_") + camera.user);
        auto* remove = new QPushButton(l.text(MessageKey::cameraRemoveButton), this);
        remove->setObjectName(QStringLiteral("removeCamera_") + camera.user);
        remove->setAccessibleName(l.text(MessageKey::cameraRemoveButton) + QLatin1Char(' ') + camera.user);
        renew->setAccessibleName(l.text(MessageKey::cameraRenewButton) + QLatin1Char(' ') + camera.user);
        // A copy for the two lambdas, which run long after the loop's reference to camera has
        // ended.
        const QString user = camera.user;
        connect(renew, &QPushButton::clicked, this, [this, user] { renewPassword(user); });
        connect(remove, &QPushButton::clicked, this, [this, user] { removeCamera(user); });
        row->addWidget(line, 1);
        row->addWidget(renew);
        row->addWidget(remove);
        cameraRows_->addLayout(row);
    }

    // What to enter in the chosen camera.
    {
        // Read before clear() so that the choice survives the rebuild.
        const QString chosen = setupCamera_->currentData().toString();
        // currentIndexChanged leads back to refresh(), so without the blocker clear() and
        // addItem() would call this method from within itself. The braces end the block as soon as
        // the box is filled.
        const QSignalBlocker quiet(setupCamera_);
        setupCamera_->clear();
        for (const QString& user : settings.users) {
            setupCamera_->addItem(user, user);
        }
        // If the chosen camera was removed, the first one takes its place. With no cameras the box
        // has no current item, and user below is empty.
        setupCamera_->setCurrentIndex(std::max(0, setupCamera_->findData(chosen)));
    }
    const QString user = setupCamera_->currentData().toString();
    // Holds a value only while the receiver still has the password for display; otherwise the row
    // says that it is hidden.
    const std::optional<QString> password = receiver.freshPassword(user);
    setupValues_[kAddressRow]->setText(settings.address.isEmpty() ? QStringLiteral("\u2014")
                                                                  : settings.address);
    setupValues_[kPortRow]->setText(QString::number(settings.port));
    setupValues_[kModeRow]->setText(l.text(MessageKey::cameraSetupPassive));
    setupValues_[kUserRow]->setText(user.isEmpty() ? QStringLiteral("\u2014") : user);
    setupValues_[kPasswordRow]->setText(password ? *password : l.text(MessageKey::cameraSetupPasswordHidden));
    // The same for every camera, whether or not each gets a folder of its own.
    setupValues_[kFolderRow]->setText(QStringLiteral("/"));
    setupValues_[kTlsRow]->setText(settings.encryptionRequired ? l.text(MessageKey::cameraEncryptionRequired)
                                                               : l.text(MessageKey::cameraEncryptionOffered));
    const QString print = receiver.fingerprint();
    setupValues_[kPrintRow]->setText(print.isEmpty() ? QStringLiteral("\u2014") : print);
    copy_->setEnabled(!user.isEmpty());
    // The test needs a listening receiver to connect to, and must not start while another is
    // running.
    test_->setEnabled(!testing_ && receiver.state() == CameraReceiver::State::Listening);

    QStringList refused;
    for (const CameraReceiver::Refusal& refusal : receiver.refusals()) {
        // The three-argument arg() fills all places in one pass, so a percent sign inside an
        // inserted value is not taken for a placeholder.
        refused.append(l.text(MessageKey::cameraRefusalLine)
                           .arg(QLocale().toString(refusal.when.time(), QStringLiteral("HH:mm:ss")),
                                refusal.from.toString(), l.text(refusalKey(refusal.reason))));
    }
    refusals_->setText(refused.isEmpty() ? l.text(MessageKey::cameraRefusalsNone)
                                         : refused.join(QLatin1Char('\n')));
}

// Sets the texts that stay the same between refreshes, then calls fillAddresses() and refresh()
// for those built from data. Runs once from the constructor and again on each Localizer::changed.
void CamerasPage::retranslate() {
    const Localizer& l = context_.localizer;
    appBar_->setTitle(l.text(MessageKey::camerasTitle));
    appBar_->setLeadingLabel(l.text(MessageKey::backLabel));
    enabled_->setText(l.text(MessageKey::cameraReceiverOption));
    hint_->setText(l.text(MessageKey::cameraReceiverHint));
    addressLabel_->setText(l.text(MessageKey::cameraAddressLabel));
    address_->setAccessibleName(l.text(MessageKey::cameraAddressLabel));
    portLabel_->setText(l.text(MessageKey::cameraPortLabel));
    port_->setAccessibleName(l.text(MessageKey::cameraPortLabel));
    passiveLabel_->setText(l.text(MessageKey::cameraPassiveLabel));
    passiveFirst_->setAccessibleName(l.text(MessageKey::cameraPassiveLabel));
    passiveLast_->setAccessibleName(l.text(MessageKey::cameraPassiveLabel));
    encryptionLabel_->setText(l.text(MessageKey::cameraEncryptionLabel));
    encryption_->setAccessibleName(l.text(MessageKey::cameraEncryptionLabel));
    encryption_->setItemText(0, l.text(MessageKey::cameraEncryptionOffered));
    encryption_->setItemText(1, l.text(MessageKey::cameraEncryptionRequired));
    folderPerCamera_->setText(l.text(MessageKey::cameraFolderPerCameraOption));
    subfolderHint_->setText(l.text(MessageKey::cameraFolderNeedsSubfolders));
    notStored_->setText(l.text(MessageKey::cameraPasswordNotStored));
    camerasHeading_->setText(l.text(MessageKey::camerasTitle));
    nameLabel_->setText(l.text(MessageKey::cameraNameLabel));
    name_->setAccessibleName(l.text(MessageKey::cameraNameLabel));
    add_->setText(l.text(MessageKey::cameraAddButton));
    nameHint_->setText(l.text(MessageKey::cameraNameInvalid));
    // The hint belongs to a refused name. addCamera() shows it when needed, so setting its text
    // here must not bring it up.
    nameHint_->hide();
    setupHeading_->setText(l.text(MessageKey::cameraSetupTitle));
    // Listed in SetupRow order, since the loop pairs them by index. A key too many would not
    // compile, but one too few would silently be filled with the enum's zero value.
    const MessageKey names[kSetupRows] = {
        MessageKey::cameraSetupCamera, MessageKey::cameraSetupAddress,    MessageKey::cameraSetupPort,
        MessageKey::cameraSetupMode,   MessageKey::cameraSetupUser,       MessageKey::cameraSetupPassword,
        MessageKey::cameraSetupFolder, MessageKey::cameraSetupEncryption, MessageKey::cameraSetupFingerprint};
    for (int row = 0; row < kSetupRows; ++row) {
        setupNames_[row]->setText(l.text(names[row]));
        setupValues_[row]->setAccessibleName(l.text(names[row]));
    }
    setupCamera_->setAccessibleName(l.text(MessageKey::cameraSetupCamera));
    copy_->setText(l.text(MessageKey::cameraSetupCopy));
    test_->setText(l.text(MessageKey::cameraTestButton));
    refusalsHeading_->setText(l.text(MessageKey::cameraRefusalsTitle));
    fillAddresses();
    refresh();
}

}  // namespace quillmora
