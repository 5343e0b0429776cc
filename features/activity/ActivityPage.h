#pragma once

#include <qcoro/qcorotask.h>
#include <QLocale>
#include <QStringList>
#include <QWidget>

#include "features/settings/PageContext.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFileDialog;

namespace quillmora {

class AppBar;

// What the app did, newest first, in local time: the activity log read inside the app, so that it
// needs no program to open it. Its text can be copied or saved elsewhere.
class ActivityPage : public QWidget {
    Q_OBJECT

public:
    explicit ActivityPage(PageContext context, QWidget* parent = nullptr);

    // One line of the file as the page shows it: its stamp in local time, in the language's form.
    static QString shownLine(const QString& line, const QLocale& locale);
    // Asks where, then writes the list of uploads there (also from the File menu); says how it went.
    static void exportList(const PageContext& context, QWidget* parent);
    // What the page shows, newest first.
    QString text() const;
    // Writes what the page shows to `path` on a worker; the message says how it went.
    QCoro::Task<void> saveTo(QString path);

private:
    QCoro::Task<void> load();
    void addRecorded(const QString& line);
    void showLines();
    void retranslate();
    void chooseSaveFile();
    void openFolder();

    PageContext context_;
    AppBar* appBar_;
    QPlainTextEdit* view_;
    QLabel* empty_;
    QPushButton* copy_;
    QPushButton* save_;
    QPushButton* openFolder_;
    QPushButton* exportList_;
    QStringList lines_;    // oldest first, as stamped in the file
    QStringList arrived_;  // recorded while the file was being read
    bool loaded_ = false;
};

}  // namespace quillmora
