/*
 * Checks how a desktop entry that starts a program at login is written, read back and removed,
 * with real files. Before each test a new temporary folder becomes XDG_CONFIG_HOME, so entries
 * land in its autostart subfolder and not in the user's own configuration. The tests switch the
 * entry with setEnabled() and compare isEnabled() with what is on disk, while execLine() is tested
 * by itself from a table of paths.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "host/XdgSessionAutostart.h"

using namespace quillmora;

class TestXdgSessionAutostart : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> config;

    // A file that cannot be opened gives empty bytes, so a missing entry shows up as a failed
    // content check in the caller.
    static QByteArray contentsOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Qt Test calls this before every test and every data row. Replacing the pointer deletes the
    // previous folder, so the second row of a table does not meet the entry of the first.
    void init() {
        config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config->path()));
    }

    void execLineQuotesThePath_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        // (moc cannot read raw string literals here, so the escapes are spelled out.)
        QTest::newRow("plain") << "/usr/bin/quillmora-folder-uploader"
                               << "\"/usr/bin/quillmora-folder-uploader\"";
        QTest::newRow("space") << "/opt/My Apps/up"
                               << "\"/opt/My Apps/up\"";
        // Two layers of escaping add up. Quoting puts a backslash before the quote, the backtick,
        // the dollar sign and the backslash; the string format of the entry file then doubles
        // every backslash. So the quote ends up behind two backslashes, and the single backslash
        // of the path becomes four.
        QTest::newRow("reserved") << "/o/a\"b`c$d\\e"
                                  << "\"/o/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e\"";
        // A lone percent sign would start a field code such as %f, which the launcher replaces.
        // Doubled, it stands for itself.
        QTest::newRow("field code") << "/o/100%f"
                                    << "\"/o/100%%f\"";
    }
    void execLineQuotesThePath() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(XdgSessionAutostart::execLine(program), exec);
    }

    void entryIsWrittenValidAndRemoved() {
        XdgSessionAutostart autostart(QStringLiteral("/opt/Quill Mora/up"), QStringLiteral("com.example.up"));
        QCOMPARE(autostart.entryPath(), config->path() + QStringLiteral("/autostart/com.example.up.desktop"));
        QVERIFY(!autostart.isEnabled());
        QVERIFY(autostart.setEnabled(true));
        QVERIFY(autostart.isEnabled());
        const QByteArray entry = contentsOf(autostart.entryPath());
        // The line breaks on both sides pin the whole line, so nothing may follow the closing
        // quote.
        QVERIFY2(entry.contains("\nExec=\"/opt/Quill Mora/up\"\n"), entry.constData());
        // The validator is optional: where it is not installed, this part is left out and the test
        // goes on.
        if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
            QProcess validate;
            validate.start(QStringLiteral("desktop-file-validate"), {autostart.entryPath()});
            QVERIFY(validate.waitForFinished());
            const QByteArray said = validate.readAllStandardOutput() + validate.readAllStandardError();
            // Output counts as a failure even with exit code 0, so mere warnings fail the test as
            // well.
            QVERIFY2(validate.exitCode() == 0 && said.isEmpty(), said.constData());
        }
        QVERIFY(autostart.setEnabled(true));  // again: same entry, no error
        QVERIFY(autostart.setEnabled(false));
        QVERIFY(!QFile::exists(autostart.entryPath()));
        QVERIFY(autostart.setEnabled(false));  // nothing to remove is fine
    }

    // The session manager's own switch counts: the entry is there, but off.
    void entrySwitchedOffElsewhereIsOff_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("hidden") << QByteArray("Hidden=true");
        QTest::newRow("gnome switch") << QByteArray("X-GNOME-Autostart-enabled=false");
    }
    void entrySwitchedOffElsewhereIsOff() {
        QFETCH(QByteArray, line);
        XdgSessionAutostart autostart(QStringLiteral("/usr/bin/up"), QStringLiteral("up"));
        QVERIFY(autostart.setEnabled(true));
        QFile entry(autostart.entryPath());
        // The line is added to the entry that setEnabled() wrote, so this one key is what turns
        // the answer from on to off.
        QVERIFY(entry.open(QIODevice::Append));
        entry.write(line + '\n');
        entry.close();
        QVERIFY(!autostart.isEnabled());
    }

    void unwritableConfigFolderReportsFailure() {
        // A plain file of that name keeps the folder from being created even for root, whom
        // missing write permission would not stop.
        QFile blocker(config->path() + QStringLiteral("/autostart"));  // a file where the folder goes
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        XdgSessionAutostart autostart(QStringLiteral("/usr/bin/up"), QStringLiteral("up"));
        QVERIFY(!autostart.setEnabled(true));
        QVERIFY(!autostart.isEnabled());
    }
};

QTEST_GUILESS_MAIN(TestXdgSessionAutostart)
#include "tst_xdg_session_autostart.moc"
