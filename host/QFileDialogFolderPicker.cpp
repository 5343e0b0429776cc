/*
 * Opens a directory-only file dialog and suspends the coroutine until the user answers, so the
 * window's event loop keeps running meanwhile. Cancelling, or accepting with nothing selected,
 * gives nullopt; a dialog that is gone after the wait gives a FolderPickerError.
 */
#include "host/QFileDialogFolderPicker.h"

#include <qcoro/qcorosignal.h>
#include <QFileDialog>

#include "ports/FolderPickerError.h"

namespace quillmora {

QFileDialogFolderPicker::QFileDialogFolderPicker(QWidget* parentWindow) : parentWindow_(parentWindow) {}

QCoro::Task<std::optional<QString>> QFileDialogFolderPicker::pickFolder(QString startIn, QString title) {
    QPointer<QFileDialog> dialog = new QFileDialog(parentWindow_.data(), title, startIn);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    // The awaitable is made before open(), so finished already has a listener when the dialog
    // appears.
    auto finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    const int result = co_await std::move(finished);
    // The QPointer is null if the dialog was destroyed during the wait, for example along with its
    // parent window; there is no selection left to read then.
    if (!dialog) {
        throw FolderPickerError("the folder dialog closed unexpectedly");
    }
    if (result != QDialog::Accepted) {
        dialog->deleteLater();
        co_return std::nullopt;
    }
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (chosen.isEmpty()) {
        co_return std::nullopt;
    }
    co_return chosen.first();
}

}  // namespace quillmora
