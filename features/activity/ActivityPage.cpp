/*
 * Shows the activity log and writes it, or the list of uploads, to a file the user picks. The log
 * file is read on a worker while new lines already come in by signal; load() merges both into
 * lines_, and from then on addRecorded adds to it directly. loaded_ marks that switch. lines_ runs
 * oldest first and is turned round only for display, by text(), which also feeds the clipboard and
 * the saved file. Work that waits for a worker checks afterwards that its widget still exists.
 */
#include "features/activity/ActivityPage.h"

#include <qcoro/qcorofuture.h>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "app/ActivityLog.h"
#include "app/AppController.h"
#include "app/UploadListExport.h"
#include "common/Detached.h"
#include "features/settings/PageFrame.h"
#include "features/status/StatusTexts.h"
#include "l10n/Localizer.h"
#include "ui/AppBar.h"

namespace quillmora {

namespace {

// Empty when written; else why not.
QString writeText(const QString& path, const QString& text) {
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed save
    // leaves an existing file as it was. commit() also fails when an earlier write did, which is
    // why the result of write() needs no check of its own.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return file.errorString();
    }
    file.write(text.toUtf8());
    return file.commit() ? QString() : file.errorString();
}

}  // namespace

ActivityPage::ActivityPage(PageContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), appBar_(new AppBar(AppBar::Leading::Back, this)) {
    QVBoxLayout* layout =
        PageFrame::install(this, QStringLiteral("activityPage"), appBar_, context_.navigator);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(16, 16, 16, 16);
    auto* actions = new QHBoxLayout();
    copy_ = new QPushButton(this);
    copy_->setObjectName(QStringLiteral("copyLogButton"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("saveLogButton"));
    openFolder_ = new QPushButton(this);
    openFolder_->setObjectName(QStringLiteral("openLogFolderButton"));
    exportList_ = new QPushButton(this);
    exportList_->setObjectName(QStringLiteral("exportListButton"));
    actions->addWidget(copy_);
    actions->addWidget(save_);
    actions->addWidget(exportList_);
    actions->addStretch();
    actions->addWidget(openFolder_);
    body->addLayout(actions);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("activityEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    body->addWidget(empty_);
    view_ = new QPlainTextEdit(this);
    view_->setObjectName(QStringLiteral("activityLines"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    body->addWidget(view_, 1);
    layout->addLayout(body, 1);
    empty_->hide();  // until the file is read
    view_->hide();

    connect(copy_, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(text());
        context_.showMessage(context_.localizer.text(MessageKey::logCopiedMessage));
    });
    connect(save_, &QPushButton::clicked, this, &ActivityPage::chooseSaveFile);
    connect(openFolder_, &QPushButton::clicked, this, &ActivityPage::openFolder);
    connect(exportList_, &QPushButton::clicked, this, [this] { exportList(context_, this); });
    // Connected before load() starts, so that no line recorded during the reading is missed.
    // Without a log object the page shows just what the file holds.
    if (ActivityLog* log = context_.controller.activityLog()) {
        connect(log, &ActivityLog::recorded, this, &ActivityPage::addRecorded);
    }
    connect(&context_.localizer, &Localizer::changed, this, &ActivityPage::retranslate);
    retranslate();
    Detached::run(load(), "Reading the activity log");
}

QString ActivityPage::shownLine(const QString& line, const QLocale& locale) {
    // What stands before the first space is the stamp, the rest is the message. Without a space
    // indexOf gives -1, and the line goes back unchanged, as does one whose first word is no ISO
    // date.
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const QDateTime at = QDateTime::fromString(line.left(space), Qt::ISODate);
    if (space < 0 || !at.isValid()) {
        return line;
    }
    const QDateTime local = at.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           local.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + line.mid(space + 1);
}

// Walks lines_ from its end, so [a, b, c] comes out as c, b, a. Stamps are formatted anew on each
// call, in the language set at that moment.
QString ActivityPage::text() const {
    const QLocale locale(context_.localizer.languageCode());
    QStringList shown;
    shown.reserve(lines_.size());
    for (auto line = lines_.crbegin(); line != lines_.crend(); ++line) {
        shown.append(shownLine(*line, locale));
    }
    return shown.join(QLatin1Char('\n'));
}

QCoro::Task<void> ActivityPage::load() {
    QPointer<ActivityPage> self(this);
    const std::optional<QString> path = context_.controller.activityLogPath();
    // Without a log file there is nothing to wait for: the page counts as loaded and shows the
    // notice for an empty log.
    if (!path) {
        loaded_ = true;
        showLines();
        co_return;
    }
    auto reading = QtConcurrent::run(&ActivityLog::readLines, *path);
    QStringList lines = co_await reading;
    // The page may have been closed during the wait, so no member may be touched before this
    // check.
    if (!self) {
        co_return;
    }
    // A line recorded while the file was read may be in what was read, or not yet.
    for (const QString& line : std::as_const(arrived_)) {
        // With a, b, c read from the file and c, d arrived meanwhile, c is found and skipped and d
        // is added, giving a, b, c, d. Whole lines are compared, stamp included.
        if (!lines.contains(line)) {
            lines.append(line);
        }
    }
    arrived_.clear();
    lines_ = std::move(lines);
    // No co_await stands between the merge and this flag, so addRecorded cannot run in between and
    // put a line into arrived_ that nobody would fetch.
    loaded_ = true;
    showLines();
}

void ActivityPage::addRecorded(const QString& line) {
    // Until the file is read, lines_ is not final: load() replaces it as a whole, so a line added
    // there now would be lost.
    if (!loaded_) {
        arrived_.append(line);
        return;
    }
    lines_.append(line);
    // The first line needs the full showLines, which also swaps the notice for the view and
    // enables the buttons.
    if (lines_.size() == 1) {
        showLines();
        return;
    }
    // Newest first: the line goes on top, the rest stays where the reader left it.
    QTextCursor top(view_->document());
    // The view being read-only stops the user's typing, not edits through a cursor on its
    // document.
    top.movePosition(QTextCursor::Start);
    // The line break at the end pushes the older text down: c put on top of "b, a" gives c, b, a,
    // the same as text() would build from lines_.
    top.insertText(shownLine(line, QLocale(context_.localizer.languageCode())) + QLatin1Char('\n'));
}

// Rebuilds the whole text and the state of the widgets from lines_. Setting the text anew loses
// the reader's place, which is why addRecorded avoids this call for later lines. The notice also
// needs loaded_, so that a log not yet read is not called empty.
void ActivityPage::showLines() {
    const bool any = !lines_.isEmpty();
    view_->setPlainText(text());
    view_->setVisible(any);
    empty_->setVisible(loaded_ && !any);
    copy_->setEnabled(any);
    save_->setEnabled(any);
}

void ActivityPage::retranslate() {
    const Localizer& l = context_.localizer;
    appBar_->setTitle(l.text(MessageKey::showLogEntry));
    appBar_->setLeadingLabel(l.text(MessageKey::backLabel));
    view_->setAccessibleName(l.text(MessageKey::showLogEntry));
    empty_->setText(l.text(MessageKey::activityEmpty));
    copy_->setText(l.text(MessageKey::copyLogButton));
    save_->setText(l.text(MessageKey::saveLogButton));
    openFolder_->setText(l.text(MessageKey::openFolderButton));
    exportList_->setText(l.text(MessageKey::exportListButton));
    // Before that there are no lines to redraw, and load() will format them in the language then
    // set.
    if (loaded_) {
        showLines();  // the dates in the language's form
    }
}

void ActivityPage::chooseSaveFile() {
    // writableLocation gives an empty text when the platform names no such folder; the dialog then
    // starts in the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto* dialog = new QFileDialog(this, context_.localizer.text(MessageKey::saveLogTitle),
                                   QDir(documents.isEmpty() ? QDir::homePath() : documents)
                                       .filePath(QStringLiteral("activity-log.txt")));
    dialog->setObjectName(QStringLiteral("saveLogDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { Detached::run(saveTo(path), "Saving the activity log"); });
    // open() returns at once, so the saving hangs on fileSelected. A cancelled dialog does not
    // send that signal, and nothing is written.
    dialog->open();
}

QCoro::Task<void> ActivityPage::saveTo(QString path) {
    QPointer<ActivityPage> self(this);
    const std::function<void(const QString&)> showMessage = context_.showMessage;
    const Localizer& l = context_.localizer;
    // text() runs here on the GUI thread, before the worker starts. The worker gets finished text
    // and never touches the page, and lines recorded during the write are not in the file.
    auto writing = QtConcurrent::run(&writeText, path, text());
    const QString problem = co_await writing;
    if (!self) {
        co_return;
    }
    showMessage(problem.isEmpty() ? l.text(MessageKey::logSavedMessage).arg(QDir::toNativeSeparators(path))
                                  : l.text(MessageKey::logSaveFailed).arg(problem));
}

namespace {

// `owner` gone meanwhile (the app ending), nothing is said.
QCoro::Task<void> writeList(PageContext context, QPointer<QWidget> owner, QString path) {
    const Localizer& l = context.localizer;
    UploadListExport::Words words;
    words.headers = {l.text(MessageKey::csvNameHeader),  l.text(MessageKey::csvFolderHeader),
                     l.text(MessageKey::csvSizeHeader),  l.text(MessageKey::csvDigestHeader),
                     l.text(MessageKey::csvEventHeader), l.text(MessageKey::csvAlbumHeader),
                     l.text(MessageKey::csvStateHeader), l.text(MessageKey::csvTimeHeader)};
    // The position in words.states is the numeric value of the UploadStatus, so the enum has to
    // count up from 0 without gaps.
    for (std::size_t status = 0; status < words.states.size(); ++status) {
        words.states[status] = StatusTexts::stateName(static_cast<UploadStatus>(status), l.l10n());
    }
    auto writing = UploadListExport::write(context.controller.uploadListSource(), path, words);
    const UploadListExport::Outcome outcome = co_await std::move(writing);
    // All words were collected before the wait; after it, the window the message belongs to may be
    // gone.
    if (!owner) {
        co_return;
    }
    const QString where = QDir::toNativeSeparators(path);
    // A problem comes before any count. Exactly one file has a message of its own without a
    // number; 0 and 2 or more share the one that takes the count first and the path second.
    context.showMessage(outcome.problem ? l.text(MessageKey::listExportFailed).arg(*outcome.problem)
                        : outcome.files == 1
                            ? l.text(MessageKey::listExportedOneMessage).arg(where)
                            : l.text(MessageKey::listExportedMessage).arg(outcome.files).arg(where));
}

}  // namespace

void ActivityPage::exportList(const PageContext& context, QWidget* parent) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = QStringLiteral("uploads-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate));
    auto* dialog = new QFileDialog(parent, context.localizer.text(MessageKey::exportListTitle),
                                   QDir(documents.isEmpty() ? QDir::homePath() : documents).filePath(name));
    dialog->setObjectName(QStringLiteral("exportListDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setNameFilter(QStringLiteral("CSV (*.csv)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The context is captured by value because the dialog outlives this call. The guard watches
    // the window rather than the parent, so that leaving the page during the export does not
    // silence the message; closing the window does.
    QObject::connect(dialog, &QFileDialog::fileSelected, parent,
                     [context, owner = QPointer<QWidget>(parent->window())](const QString& path) {
                         Detached::run(writeList(context, owner, path), "Exporting the list of uploads");
                     });
    dialog->open();
}

void ActivityPage::openFolder() {
    const std::optional<QString> path = context_.controller.activityLogPath();
    if (!path) {
        return;
    }
    const QString folder = QFileInfo(*path).absolutePath();
    // Creates the folder when it is not there yet, so that there is something to open; for an
    // existing one this changes nothing.
    QDir().mkpath(folder);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        context_.showMessage(
            context_.localizer.text(MessageKey::folderOpenFailed).arg(QDir::toNativeSeparators(folder)));
    }
}

}  // namespace quillmora
