/*
 * Wraps the setup form in a page and decides whether the user may leave it. The navigator asks
 * mayLeave through the leave guard, and with unsaved edits the answer comes from a question box.
 * Saving is asynchronous, so choosing Save refuses the leave for now and saveThenLeave closes the
 * page once the save has succeeded.
 */
#include "features/settings/SetupSettingsPage.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Detached.h"
#include "features/settings/PageFrame.h"
#include "features/setup/SetupScreen.h"
#include "l10n/Localizer.h"
#include "ui/AppBar.h"
#include "ui/Navigator.h"

namespace quillmora {

SetupSettingsPage::SetupSettingsPage(PageContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), appBar_(new AppBar(AppBar::Leading::Back, this)) {
    QVBoxLayout* layout =
        PageFrame::install(this, QStringLiteral("setupSettingsPage"), appBar_, context_.navigator);
    auto* centre = new QHBoxLayout();
    form_ = new SetupScreen(context_.controller, context_.localizer, context_.folderPicker,
                            context_.showMessage, this);
    form_->setMaximumWidth(500);
    centre->addStretch();
    centre->addWidget(form_, 100);
    centre->addStretch();
    layout->addLayout(centre, 1);
    connect(&context_.localizer, &Localizer::changed, this, &SetupSettingsPage::retranslate);
    // The form sends this after a successful save and start, and the page then closes by the same
    // call that saveThenLeave uses.
    connect(form_, &SetupScreen::startedFromTheForm, &context_.navigator, &Navigator::forcePop);
    context_.navigator.setLeaveGuard(this, [this] { return mayLeave(); });
    retranslate();
}

bool SetupSettingsPage::mayLeave() {
    if (!form_->hasUnsavedChanges()) {
        return true;
    }
    const Localizer& l = context_.localizer;
    QMessageBox box(QMessageBox::Question, l.text(MessageKey::unsavedChangesTitle),
                    l.text(MessageKey::unsavedChangesText), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("unsavedChangesQuestion"));
    QPushButton* save = box.addButton(l.text(MessageKey::saveSettingsButton), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveChangesButton"));
    QPushButton* discard =
        box.addButton(l.text(MessageKey::discardChangesButton), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discardChangesButton"));
    QPushButton* cancel = box.addButton(l.text(MessageKey::cancelButton), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelLeaveButton"));
    box.setDefaultButton(save);
    // Escape and closing the box count as Cancel, which ends in the return of false below.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == discard) {
        return true;
    }
    // The guard needs its answer now, before the save has ended, so it falls through to false and
    // the page stays open. If the save fails, it simply remains.
    if (box.clickedButton() == save) {
        Detached::run(saveThenLeave(this), "Saving settings before leaving");
    }
    return false;
}

// The pointer is passed by value and so lives in the coroutine's frame, where it turns null if the
// page is destroyed during the wait. It must be tested again after the co_await.
QCoro::Task<void> SetupSettingsPage::saveThenLeave(QPointer<SetupSettingsPage> page) {
    auto saving = page->form_->saveSettings();
    const Result<void> saved = co_await std::move(saving);
    if (saved && page) {
        page->context_.navigator.forcePop();
    }
}

// Only the bar is translated here; the form listens to the Localizer itself.
void SetupSettingsPage::retranslate() {
    appBar_->setTitle(context_.localizer.text(MessageKey::setupTitle));
    appBar_->setLeadingLabel(context_.localizer.text(MessageKey::backLabel));
}

}  // namespace quillmora
