#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace quillmora::test {

// A temporary folder with helpers to write files of a given size and time.
class TempTree {
public:
    TempTree();

    QString path() const { return dir_.path(); }
    QString filePath(const QString& relative) const { return dir_.filePath(relative); }

    // `size` bytes of `fill`; a .jpg/.jpeg/.png name ends with its format's end marker.
    static QByteArray contentFor(const QString& name, qint64 size, char fill = 'x');
    // Writes (or overwrites) a file of contentFor(), creating parent folders; returns its path.
    QString write(const QString& relative, qint64 size, char fill = 'x') const;
    QString append(const QString& relative, qint64 bytes) const;
    void setModified(const QString& relative, qint64 secondsSinceEpoch, qint64 nanoseconds = 0) const;
    void mkdir(const QString& relative) const;
    void symlink(const QString& target, const QString& linkRelative) const;
    bool remove(const QString& relative) const;

private:
    QTemporaryDir dir_;
};

}  // namespace quillmora::test
