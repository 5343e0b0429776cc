#include "features/settings/SetupSettingsPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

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
    retranslate();
}

void SetupSettingsPage::retranslate() {
    appBar_->setTitle(context_.localizer.text(MessageKey::setupTitle));
    appBar_->setLeadingLabel(context_.localizer.text(MessageKey::backLabel));
}

}  // namespace quillmora
