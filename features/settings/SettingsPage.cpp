/*
 * Shows a scrolling list of four cards, and a click on one pushes a newly made page onto the
 * navigator. The cards are built once without translated words; retranslate fills those in at the
 * end of the constructor and again whenever the Localizer reports a change. The pages are handed
 * this page's context, so they work on the same controller, localizer and navigator.
 */
#include "features/settings/SettingsPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/settings/CamerasPage.h"
#include "features/settings/LanguageSettingsPage.h"
#include "features/settings/PageFrame.h"
#include "features/settings/SetupSettingsPage.h"
#include "features/settings/UploadOptionsPage.h"
#include "l10n/Localizer.h"
#include "ui/AppBar.h"
#include "ui/Navigator.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

namespace quillmora {

namespace {

// A tappable card: leading symbol, title over subtitle, chevron.
QPushButton* listEntry(QWidget* parent, char16_t symbol, QLabel*& title, QLabel*& subtitle) {
    auto* entry = new QPushButton(parent);
    entry->setProperty("listEntry", true);
    // A push button takes its size hint from its own text and icon, not from a layout set on it,
    // so room for the two lines of text has to be given here.
    entry->setMinimumHeight(64);
    entry->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(16);
    row->addWidget(Theme::onSurface(Symbols::label(symbol, Theme::onSurface(), 24, entry)));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    // Both labels go back to the caller through the reference parameters, because their words are
    // set later and again on each language change. The card stays their parent.
    title = new QLabel(entry);
    title->setProperty("semibold", true);
    subtitle = new QLabel(entry);
    subtitle->setTextFormat(Qt::PlainText);  // may show the watch folder's path
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(Theme::onSurface(Symbols::label(Symbols::kChevronRight, Theme::onSurface(), 24, entry)));
    // Mouse events pass through the labels to the button, so the card reacts as one piece. The
    // loop must stay behind the last label made, as findChildren only sees those that exist by
    // then.
    for (QLabel* label : entry->findChildren<QLabel*>()) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return entry;
}

}  // namespace

// The parameter has been moved from once the members are initialised, so the body reads context_
// and not context.
SettingsPage::SettingsPage(PageContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), appBar_(new AppBar(AppBar::Leading::Back, this)) {
    QVBoxLayout* layout =
        PageFrame::install(this, QStringLiteral("settingsPage"), appBar_, context_.navigator);
    QWidget* list = nullptr;
    QVBoxLayout* entries = PageFrame::scrollingColumn(layout, 500, &list);
    languageEntry_ = listEntry(list, Symbols::kLanguage, languageTitle_, languageSubtitle_);
    languageEntry_->setObjectName(QStringLiteral("languageEntry"));
    QLabel* setupSubtitle = nullptr;
    setupEntry_ = listEntry(list, Symbols::kTune, setupTitle_, setupSubtitle);
    setupEntry_->setObjectName(QStringLiteral("setupEntry"));
    setupSubtitle->setText(QStringLiteral("Setup"));
    setupSubtitle->setObjectName(QStringLiteral("setupSubtitle"));
    languageSubtitle_->setObjectName(QStringLiteral("languageSubtitle"));
    // The column already ends in a stretch, so the cards are inserted by position, 0 to 3, to stay
    // above it; addWidget would put them below.
    entries->insertWidget(0, languageEntry_);
    entries->insertWidget(1, setupEntry_);
    uploadsEntry_ = listEntry(list, Symbols::kUpload, uploadsTitle_, uploadsSubtitle_);
    uploadsEntry_->setObjectName(QStringLiteral("uploadOptionsEntry"));
    entries->insertWidget(2, uploadsEntry_);
    camerasEntry_ = listEntry(list, Symbols::kCamera, camerasTitle_, camerasSubtitle_);
    camerasEntry_->setObjectName(QStringLiteral("camerasEntry"));
    entries->insertWidget(3, camerasEntry_);

    // The page is made on the click and not in advance, so it starts from the settings as they are
    // at that moment.
    connect(languageEntry_, &QPushButton::clicked, this,
            [this] { context_.navigator.push(new LanguageSettingsPage(context_)); });
    connect(setupEntry_, &QPushButton::clicked, this, [this] { openSetup(context_); });
    connect(uploadsEntry_, &QPushButton::clicked, this,
            [this] { context_.navigator.push(new UploadOptionsPage(context_)); });
    connect(camerasEntry_, &QPushButton::clicked, this,
            [this] { context_.navigator.push(new CamerasPage(context_)); });
    connect(&context_.localizer, &Localizer::changed, this, &SettingsPage::retranslate);
    retranslate();
}

// Static, with the context passed in, so the setup page can also be opened where no SettingsPage
// exists; the setup card takes the same way.
void SettingsPage::openSetup(const PageContext& context) {
    context.navigator.push(new SetupSettingsPage(context));
}

void SettingsPage::retranslate() {
    const Localizer& l = context_.localizer;
    appBar_->setTitle(l.text(MessageKey::settingsTitle));
    appBar_->setLeadingLabel(l.text(MessageKey::backLabel));
    languageTitle_->setText(l.text(MessageKey::languageTitle));
    // Names both languages around a slash, whichever of them is in use.
    languageSubtitle_->setText(l.text(MessageKey::languageEnglish) + QStringLiteral(" / ") +
                               l.text(MessageKey::languageGerman));
    setupTitle_->setText(l.text(MessageKey::setupTitle));
    // The card's words sit in child labels and the button itself has no text, so a screen reader
    // needs the name set on the button.
    languageEntry_->setAccessibleName(l.text(MessageKey::languageTitle));
    setupEntry_->setAccessibleName(l.text(MessageKey::setupTitle));
    uploadsTitle_->setText(l.text(MessageKey::uploadOptionsTitle));
    uploadsSubtitle_->setText(l.text(MessageKey::uploadOptionsSubtitle));
    uploadsEntry_->setAccessibleName(l.text(MessageKey::uploadOptionsTitle));
    camerasTitle_->setText(l.text(MessageKey::camerasTitle));
    camerasSubtitle_->setText(l.text(MessageKey::camerasSubtitle));
    camerasEntry_->setAccessibleName(l.text(MessageKey::camerasTitle));
}

}  // namespace quillmora
