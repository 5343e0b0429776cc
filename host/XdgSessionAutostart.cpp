/*
 * Turns start at login on and off by writing or deleting one desktop entry, and judges the current
 * state from that same file. Nothing is cached, so an edit made outside the app shows at the next
 * query. Enabling rewrites the whole entry, which also drops a line that had switched it off.
 */
#include "host/XdgSessionAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace quillmora {

XdgSessionAutostart::XdgSessionAutostart(QString command, QString desktopId)
    : command_(std::move(command)), desktopId_(std::move(desktopId)) {}

QString XdgSessionAutostart::entryPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + desktopId_ + QStringLiteral(".desktop");
}

QString XdgSessionAutostart::execLine(const QString& program) {
    // Inside double quotes `"`, `` ` ``, `$` and `\` take a backslash; the value's own escaping then
    // doubles every backslash, and `%` (a field code) is written `%%`.
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    // Must follow the loop, so that the backslashes added there are doubled too: a$b becomes a\$b
    // in the loop and a\\$b here, and a single backslash ends up as four.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

bool XdgSessionAutostart::isEnabled() const {
    QFile entry(entryPath());
    // An entry that is absent or cannot be opened counts as off.
    if (!entry.open(QIODevice::ReadOnly)) {
        return false;
    }
    // A session manager or the user may switch the entry off without deleting it.
    const QList<QByteArray> lines = entry.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "Hidden=true" || trimmed == "X-GNOME-Autostart-enabled=false") {
            return false;
        }
    }
    return true;
}

bool XdgSessionAutostart::setEnabled(bool enabled) {
    const QString path = entryPath();
    if (!enabled) {
        // Switching off what is already absent succeeds.
        return !QFileInfo::exists(path) || QFile::remove(path);
    }
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return false;
    }
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Both values go in through one arg() call, which does not search inserted text again; with
    // chained calls a "%2" in the program's path would be taken for the icon's place.
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=QuillMora Folder Uploader\n"
                             "Exec=%1\n"
                             "Icon=%2\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n")
                             .arg(execLine(command_), QStringLiteral("quillmora-folder-uploader"));
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false and leaves the earlier entry as it was.
    entry.write(text.toUtf8());
    return entry.commit();
}

}  // namespace quillmora
