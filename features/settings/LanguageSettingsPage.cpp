/*
 * Offers the system's language, English or German, and stores the choice. A click starts
 * saveLanguage(), which stores the code first and switches the Localizer only if that worked.
 * selectedLanguageCode_ holds the choice known to be stored, and showSelection() sets the three
 * marks from it, so a click alone does not move them.
 */
#include "features/settings/LanguageSettingsPage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/AppController.h"
#include "common/Detached.h"
#include "features/settings/PageFrame.h"
#include "l10n/Localizer.h"
#include "ui/AppBar.h"
#include "ui/Card.h"
#include "ui/Navigator.h"

namespace quillmora {

// The initialisers read context_ because the parameter has been moved from by then.
LanguageSettingsPage::LanguageSettingsPage(PageContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      selectedLanguageCode_(context_.controller.settings().languageCode),
      appBar_(new AppBar(AppBar::Leading::Back, this)) {
    QVBoxLayout* layout =
        PageFrame::install(this, QStringLiteral("languageSettingsPage"), appBar_, context_.navigator);
    auto* centre = new QHBoxLayout();
    centre->setContentsMargins(16, 16, 16, 16);
    auto* card = new Card(this);
    card->setMaximumWidth(500);
    system_ = new QRadioButton(card);
    system_->setObjectName(QStringLiteral("systemLanguageOption"));
    english_ = new QRadioButton(card);
    english_->setObjectName(QStringLiteral("englishOption"));
    german_ = new QRadioButton(card);
    german_->setObjectName(QStringLiteral("germanOption"));
    auto* group = new QButtonGroup(this);
    // Membership in a group also switches off the automatic exclusivity of radio buttons with the
    // same parent. A click can thus mark two buttons or unmark the current one, which
    // showSelection() puts right at the start of saveLanguage().
    group->setExclusive(false);  // the marks follow what is stored, not the click
    group->addButton(system_);
    group->addButton(english_);
    group->addButton(german_);
    card->body()->addWidget(system_);
    card->body()->addWidget(english_);
    card->body()->addWidget(german_);
    centre->addStretch();
    centre->addWidget(card, 100, Qt::AlignTop);
    centre->addStretch();
    layout->addLayout(centre);
    layout->addStretch();

    // No code stored: the language follows the system's, now and at every start.
    connect(system_, &QRadioButton::clicked, this,
            [this] { Detached::run(saveLanguage(QString()), "Saving the language"); });
    // The codes here must match those compared in showSelection().
    connect(english_, &QRadioButton::clicked, this,
            [this] { Detached::run(saveLanguage(QStringLiteral("en")), "Saving the language"); });
    connect(german_, &QRadioButton::clicked, this,
            [this] { Detached::run(saveLanguage(QStringLiteral("de")), "Saving the language"); });
    connect(&context_.localizer, &Localizer::changed, this, &LanguageSettingsPage::retranslate);
    retranslate();
}

// The code is taken by value so that it lives in the coroutine's frame across the wait.
QCoro::Task<void> LanguageSettingsPage::saveLanguage(QString code) {
    QPointer<LanguageSettingsPage> self(this);
    showSelection();  // until stored, the previous choice stays marked
    // Fetched before the wait, since the page may be gone afterwards. A stored language is then
    // still applied, and only the marks are skipped.
    Localizer& localizer = context_.localizer;
    auto saving =
        context_.controller.saveSettings(context_.controller.settings().copyWith({.languageCode = code}));
    if (!co_await std::move(saving)) {
        co_return;  // not stored: the language stays as it is
    }
    localizer.setLocale(code);
    if (!self) {
        co_return;
    }
    // Updated only now, so a retranslate() set off by setLocale() still draws the old mark; the
    // call below moves it.
    selectedLanguageCode_ = code;
    showSelection();
}

// No code and an empty code both mean the system's language. A code other than "en" or "de", such
// as "fr", leaves all three unmarked.
void LanguageSettingsPage::showSelection() {
    system_->setChecked(!selectedLanguageCode_ || selectedLanguageCode_->isEmpty());
    english_->setChecked(selectedLanguageCode_ == QStringLiteral("en"));
    german_->setChecked(selectedLanguageCode_ == QStringLiteral("de"));
}

void LanguageSettingsPage::retranslate() {
    const Localizer& l = context_.localizer;
    appBar_->setTitle(l.text(MessageKey::languageTitle));
    appBar_->setLeadingLabel(l.text(MessageKey::backLabel));
    // Names the language in brackets of the system option: German for "de", English for any other,
    // so a French system shows English.
    const QString systemName =
        l.text(l.systemLanguageCode() == QStringLiteral("de") ? MessageKey::languageGerman
                                                              : MessageKey::languageEnglish);
    system_->setText(l.text(MessageKey::languageSystem).arg(systemName));
    english_->setText(l.text(MessageKey::languageEnglish));
    german_->setText(l.text(MessageKey::languageGerman));
    showSelection();
}

}  // namespace quillmora
