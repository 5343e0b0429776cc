/*
 * Shows a folder dialog and suspends the calling coroutine until it finishes, then gives the first
 * chosen path, or an empty optional when the user cancels.
 */
#include "host/QFileDialogFolderPicker.h"

#include <qcoro/qcorosignal.h>
#include <QFileDialog>

namespace quillmora {

QFileDialogFolderPicker::QFileDialogFolderPicker(QWidget* parentWindow) : parentWindow_(parentWindow) {}

QCoro::Task<Result<std::optional<QString>>> QFileDialogFolderPicker::pickFolder(QString startIn,
                                                                                QString title) {
    // The parent window owns the dialog and may delete it during the wait; the QPointer then turns
    // null, which is checked before the dialog is touched again.
    QPointer<QFileDialog> dialog = new QFileDialog(parentWindow_.data(), title, startIn);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    auto finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    const int result = co_await std::move(finished);
    if (!dialog) {
        co_return Failure{FailureKind::Other, std::nullopt,
                          QStringLiteral("the folder dialog closed unexpectedly")};
    }
    if (result != QDialog::Accepted) {
        dialog->deleteLater();
        co_return std::optional<QString>();
    }
    const QStringList chosen = dialog->selectedFiles();
    // Deletion is left to the event loop, as the dialog may still be handling its own finish.
    dialog->deleteLater();
    if (chosen.isEmpty()) {
        co_return std::optional<QString>();
    }
    co_return std::optional<QString>(chosen.first());
}

}  // namespace quillmora
