/*
 * Shows one item of the upload queue as a row: thumbnail, symbol, name, state, details, time,
 * progress and a button. The constructor lays the row out once, and later calls only change what
 * the widgets hold. showItem fills the row and remembers the item's id and status; showProgress
 * checks a report against those two, so it shows nothing until showItem has run for an item being
 * uploaded. A click on the button sends out that id together with the action showItem last
 * offered.
 */
#include "features/status/ItemCard.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/UploadProgress.h"
#include "features/status/StatusTexts.h"
#include "features/status/ThumbnailLoader.h"
#include "l10n/AppLocalizations.h"
#include "settings/AppSettings.h"
#include "ui/PlainToolTip.h"
#include "ui/SymbolLabel.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

namespace quillmora {

namespace {

// The symbol is a single UTF-16 unit because showItem turns it into one QChar; a code point above
// U+FFFF would not fit.
struct StateLook {
    char16_t symbol;
    QColor color;
};

// Gives the look for the status alone. showItem overrules it for a failure that will be retried by
// itself, which this function cannot tell from any other failure.
StateLook lookOf(UploadStatus status) {
    switch (status) {
        case UploadStatus::Settling:
        case UploadStatus::Queued:
            return {Symbols::kSchedule, Theme::queued()};
        case UploadStatus::Uploading:
            return {Symbols::kUpload, Theme::uploading()};
        case UploadStatus::Done:
            return {Symbols::kCheckCircle, Theme::done()};
        case UploadStatus::Failed:
            return {Symbols::kError, Theme::failed()};
        case UploadStatus::Superseded:
            return {Symbols::kRefresh, Theme::queued()};
        case UploadStatus::AlreadyUploaded:
            return {Symbols::kCheckCircle, Theme::queued()};
        case UploadStatus::NotPicked:
            return {Symbols::kStarBorder, Theme::queued()};
        case UploadStatus::Held:
            return {Symbols::kSchedule, Theme::queued()};
        case UploadStatus::NotSent:
            return {Symbols::kBlock, Theme::queued()};
    }
    // Reached only when the value matches no case above; such a row looks like a waiting one.
    return {Symbols::kSchedule, Theme::queued()};
}

}  // namespace

ItemCard::ItemCard(QWidget* parent)
    : Card(parent),
      thumb_(new SymbolLabel(this)),
      symbol_(new SymbolLabel(this)),
      name_(new QLabel(this)),
      state_(new QLabel(this)),
      time_(new QLabel(this)),
      detail_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      progressLine_(new QLabel(this)),
      action_(new QPushButton(this)) {
    setObjectName(QStringLiteral("itemCard"));
    // Created without a parent: body() takes the layout over further down. Column 0 holds the
    // thumbnail, 1 the symbol, 2 the texts and 3 the time. The bar, progress line and button have
    // rows of their own, which take up no height while those widgets are hidden.
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    symbol_->setFont(Symbols::font(28));
    symbol_->setFixedWidth(32);
    // File names and error texts come from outside: never rendered as markup.
    name_->setTextFormat(Qt::PlainText);
    state_->setTextFormat(Qt::PlainText);
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name_->setWordWrap(true);
    state_->setProperty("semibold", true);
    state_->setWordWrap(true);
    state_->setObjectName(QStringLiteral("itemState"));
    time_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    bar_->setTextVisible(false);
    // Thousandths, so the bar moves in finer steps than whole percent. A fixed range also keeps
    // byte counts out of the bar, whose values are plain ints.
    bar_->setRange(0, 1000);
    thumb_->setObjectName(QStringLiteral("itemThumbnail"));
    // The fixed size reserves the place, so the texts do not shift when a picture arrives later.
    thumb_->setFixedSize(ThumbnailLoader::kSide, ThumbnailLoader::kSide);
    thumb_->setAlignment(Qt::AlignCenter);
    grid->addWidget(thumb_, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(symbol_, 0, 1, 2, 1, Qt::AlignTop);
    grid->addWidget(name_, 0, 2);
    grid->addWidget(time_, 0, 3);
    grid->addWidget(state_, 1, 2, 1, 2);
    grid->addWidget(detail_, 2, 2, 1, 2);
    grid->addWidget(bar_, 3, 2, 1, 2);
    grid->addWidget(progressLine_, 4, 2, 1, 2);
    grid->addWidget(action_, 5, 2, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    body()->addLayout(grid);
    bar_->hide();
    progressLine_->setObjectName(QStringLiteral("progressLine"));
    // How large, and where it goes: event › album, as the service names them.
    detail_->setObjectName(QStringLiteral("itemDetail"));
    detail_->setProperty("hint", true);
    detail_->setTextFormat(Qt::PlainText);
    detail_->setWordWrap(true);
    progressLine_->hide();
    action_->setObjectName(QStringLiteral("itemActionButton"));
    action_->hide();
    // Both members are read at the moment of the click, so this one connection serves whatever
    // item and action the row shows by then.
    connect(action_, &QPushButton::clicked, this, [this] { Q_EMIT actionRequested(itemId_, offered_); });
}

// Can be called again for the same or another item. It leaves the thumbnail alone, and it hides
// the progress widgets but never shows them; that is up to showProgress.
void ItemCard::showItem(const UploadQueueItem& item, const AppLocalizations& l10n, bool beingWritten) {
    itemId_ = item.id;
    status_ = item.status;
    // Failed only because the network or the service was in the way, and tried again by itself: it waits,
    // and is drawn as waiting; red stays for what needs the user.
    const bool waitsForTheWay = item.status == UploadStatus::Failed && item.nextRetryAt && item.failureKind &&
                                Failure::passesByItself(*item.failureKind);
    // Only the look changes here: status_ stays Failed.
    const StateLook look =
        waitsForTheWay ? StateLook{Symbols::kSchedule, Theme::queued()} : lookOf(item.status);
    symbol_->setText(QString(QChar(look.symbol)));
    const QString colour = QStringLiteral("color: %1;").arg(look.color.name());
    Theme::restyle(symbol_, colour);
    Theme::restyle(state_, colour);
    name_->setText(item.fileName);
    // beingWritten counts only in these two states; in any other the normal label is shown.
    const bool waiting = item.status == UploadStatus::Settling || item.status == UploadStatus::Queued;
    // Must be set before the accessible name is put together below, which reads this text back
    // from the label.
    state_->setText(beingWritten && waiting ? l10n.text(MessageKey::statusBeingWritten)
                                            : StatusTexts::statusLabel(item, l10n));
    // A photo sent as a smaller copy: the size that went, and which.
    QString detail = StatusTexts::dataSize(
        static_cast<double>(item.sentLongSide > 0 ? item.sentBytes : item.sizeBytes), l10n.languageCode());
    // A long side of 0 means no smaller copy was sent: the size above is then the file's own and
    // no tag follows. A copy at least as long as the Large setting gets the large tag, anything
    // shorter the web tag.
    if (item.sentLongSide > 0) {
        detail +=
            QStringLiteral(" ") + l10n.text(item.sentLongSide >= AppSettings::longSide(UploadSize::Large)
                                                ? MessageKey::largeSizeTag
                                                : MessageKey::webSizeTag);
    }
    if (item.destination) {
        detail += QStringLiteral(" · ") + item.destination->shownName();
    }
    if (waitsForTheWay) {
        // The kind has a value here, since waitsForTheWay is true only when it is set.
        const FailureKind kind = *item.failureKind;
        const bool unreachable = kind == FailureKind::Unreachable || kind == FailureKind::ConnectionBroke ||
                                 kind == FailureKind::Stalled;
        detail += QStringLiteral(" · ") +
                  l10n.text(unreachable ? MessageKey::rowWaitingUnreachable : MessageKey::rowWaitingTrouble);
    }
    detail_->setText(detail);
    // A screen reader hears the row as one: the file and what became of it.
    setAccessibleName(item.fileName + QStringLiteral(": ") + state_->text() + QStringLiteral(", ") + detail);
    // The technical form of a failure, for whoever needs the detail.
    state_->setToolTip(PlainToolTip::of(item.lastError.value_or(QString())));
    time_->setText(StatusTexts::clockTime(item.updatedAt));
    // Only these three cases set an action. In other states offered_ and the button's text keep
    // their old values, which does no harm because the button is hidden.
    if (item.status == UploadStatus::Failed && item.failureKind == FailureKind::CopyNotMade) {
        offered_ = Action::SendOriginal;
        action_->setText(l10n.text(MessageKey::sendOriginalButton));
    } else if (item.status == UploadStatus::Held) {
        offered_ = Action::DontSend;
        action_->setText(l10n.text(MessageKey::dontSendButton));
    } else if (item.status == UploadStatus::NotSent) {
        offered_ = Action::SendAnyway;
        action_->setText(l10n.text(MessageKey::sendAnywayButton));
    }
    // Has to list the same cases as the chain above: a state added only here would show the button
    // with an earlier label and action.
    action_->setVisible(
        (item.status == UploadStatus::Failed && item.failureKind == FailureKind::CopyNotMade) ||
        item.status == UploadStatus::Held || item.status == UploadStatus::NotSent);
    // Takes the bar away as soon as the upload ends, without waiting for another progress report.
    if (item.status != UploadStatus::Uploading) {
        bar_->hide();
        progressLine_->hide();
    }
}

// For a video the picture is ignored and a movie symbol stands in its place.
void ItemCard::showThumbnail(const QPixmap& picture, bool video) {
    if (video) {
        // The text is empty in a new row or after a picture, so the symbol is set once. The colour
        // below is renewed on each call.
        if (thumb_->text().isEmpty()) {
            thumb_->setFont(Symbols::font(32));
            thumb_->setText(QString(QChar(Symbols::kMovie)));
        }
        Theme::restyle(thumb_, QStringLiteral("color: %1;").arg(Theme::queued().name()));
        return;
    }
    thumb_->setText(QString());
    thumb_->setPixmap(picture);
}

// The same report can be given to several rows: one whose id differs, or whose item is not
// uploading, hides its bar. No report at all does the same.
void ItemCard::showProgress(const std::optional<UploadProgress>& progress, const AppLocalizations& l10n) {
    const bool mine = progress && progress->itemId == itemId_ && status_ == UploadStatus::Uploading;
    bar_->setVisible(mine);
    progressLine_->setVisible(mine);
    if (!mine) {
        return;
    }
    // At least 1, so that a total of 0 does not lead to a division by zero.
    const qint64 total = std::max<qint64>(1, progress->totalBytes);
    // Multiplied before dividing, as whole-number division would otherwise give 0 until the end.
    // With 1,500,000 of 4,000,000 bytes sent the bar stands at 375, and the percentage below is
    // cut from 37.5 to 37.
    bar_->setValue(static_cast<int>(progress->sentBytes * 1000 / total));
    const int percent = static_cast<int>(progress->sentBytes * 100 / total);
    // A stall is waiting, not failing: the waiting colour, as a wait for the service.
    Theme::restyle(progressLine_,
                   progress->stalled ? QStringLiteral("color: %1;").arg(Theme::queued().name()) : QString());
    // The text gets the total as reported, not the one raised to 1 for the division.
    progressLine_->setText(QStringLiteral("%1 % · ").arg(percent) +
                           StatusTexts::progressLine(progress->sentBytes, progress->totalBytes,
                                                     progress->bytesPerSecond, progress->stalled, l10n));
}

// Reads the label back, so it returns the wording on display, including the one for a file still
// being written; it is empty before the first showItem.
QString ItemCard::stateText() const {
    return state_->text();
}

}  // namespace quillmora
