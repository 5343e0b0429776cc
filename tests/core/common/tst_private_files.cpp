/*
 * Checks that folders and files end up readable by their owner alone, both when more open ones are
 * tightened and when new ones are made. Each test builds its tree in a temporary folder of its
 * own, calls PrivateFiles, then reads the modes back from the filesystem. Modes are compared as
 * exact values, so one extra bit fails a test.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "common/PrivateFiles.h"

using namespace quillmora;

namespace {

// lstat reports on a link itself, not on its target. The mask drops the file type and keeps the
// permission bits; 0 stands for a path that cannot be read, and no expected mode equals it.
mode_t modeOf(const QString& path) {
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// A failed QVERIFY returns from this helper only: the test is marked failed, but its caller runs
// on.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A folder an earlier version left 0755 with 0644 files is tightened, below it too; a link inside
    // is neither followed nor changed, and what it points to keeps its mode.
    void foldersLeftOpenAreTightened() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/inner")));
        write(data + QStringLiteral("/upload-queue.sqlite"), "q");
        write(data + QStringLiteral("/inner/file"), "f");
        const QString outside = dir.filePath(QStringLiteral("outside"));
        write(outside, "o");
        QVERIFY(QFile::link(outside, data + QStringLiteral("/link")));
        // The umask shapes the modes of new entries, so they are set outright to start from a
        // known 0755 and 0644.
        for (const QString& path : {data, data + QStringLiteral("/inner")}) {
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0755), 0);
        }
        for (const QString& path :
             {data + QStringLiteral("/upload-queue.sqlite"), data + QStringLiteral("/inner/file"), outside}) {
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        }
        PrivateFiles::tightenFolder(data);
        QCOMPARE(modeOf(data), mode_t(0700));
        QCOMPARE(modeOf(data + QStringLiteral("/inner")), mode_t(0700));
        QCOMPARE(modeOf(data + QStringLiteral("/upload-queue.sqlite")), mode_t(0600));
        QCOMPARE(modeOf(data + QStringLiteral("/inner/file")), mode_t(0600));
        QCOMPARE(modeOf(outside), mode_t(0644));
    }

    void newFoldersAreTheUsersAlone() {
        QTemporaryDir dir;
        const QString made = dir.filePath(QStringLiteral("a/b"));
        QVERIFY(PrivateFiles::ensureFolder(made));
        QCOMPARE(modeOf(made), mode_t(0700));
        const int descriptor = PrivateFiles::openNoFollow(made + QStringLiteral("/f"), O_WRONLY | O_CREAT);
        QVERIFY(descriptor >= 0);
        ::close(descriptor);
        QCOMPARE(modeOf(made + QStringLiteral("/f")), mode_t(0600));
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
