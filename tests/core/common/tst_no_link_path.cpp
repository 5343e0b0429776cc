/*
 * Builds a small tree of real files and symbolic links for each row, then reaches into it through
 * OpenedFile, once by opening a path and once by asking only for its status. Both calls get the
 * same path and root folder and must agree on whether the path is reachable and, if so, on the
 * size.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QtTest>
#include <cerrno>

#include "common/OpenedFile.h"
#include "support/TempTree.h"

using namespace quillmora;
using namespace quillmora::test;

// Below the watch folder no link is followed, wherever it sits on the way; the folder itself may be
// reached through one.
class TestNoLinkPath : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;

    QByteArray bytes(const QString& relative) const { return QFile::encodeName(tree->filePath(relative)); }

    // Both names are placed in the tree: a bare "outside" stored in watch/swapped would resolve to
    // watch/outside.
    void link(const QString& target, const QString& relative) const {
        QVERIFY(::symlink(bytes(target).constData(), bytes(relative).constData()) == 0);
    }

private Q_SLOTS:
    void init() {
        tree = std::make_unique<TempTree>();
        // Files inside hold 2000 bytes and those outside 3000, so the size shows which one was
        // reached.
        tree->write(QStringLiteral("watch/day1/a.jpg"), 2000);
        tree->write(QStringLiteral("outside/a.jpg"), 3000);
        tree->write(QStringLiteral("outside/deep/b.jpg"), 3000);
        link(QStringLiteral("outside"), QStringLiteral("watch/swapped"));
        link(QStringLiteral("outside/a.jpg"), QStringLiteral("watch/linked.jpg"));
        link(QStringLiteral("watch"), QStringLiteral("watch-link"));
    }

    void openAndStatus_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<qint64>("size");
        QTest::newRow("a file in a subfolder") << "watch"
                                               << "watch/day1/a.jpg" << true << qint64{2000};
        QTest::newRow("through a linked subfolder") << "watch"
                                                    << "watch/swapped/a.jpg" << false << qint64{0};
        QTest::newRow("deeper through a linked subfolder")
            << "watch"
            << "watch/swapped/deep/b.jpg" << false << qint64{0};
        QTest::newRow("a linked file") << "watch"
                                       << "watch/linked.jpg" << false << qint64{0};
        // No link is involved here. The path leads to outside/a.jpg, which exists, so the refusal
        // is due to the way taken.
        QTest::newRow("up and out") << "watch"
                                    << "watch/day1/../../outside/a.jpg" << false << qint64{0};
        QTest::newRow("the folder reached through a link") << "watch-link"
                                                           << "watch-link/day1/a.jpg" << true << qint64{2000};
        // The root is "watch" but the path starts with "watch-link", so the link in the middle is
        // followed; a.jpg itself is an ordinary file.
        QTest::newRow("not below the folder: only the last part is checked")
            << "watch"
            << "watch-link/day1/a.jpg" << true << qint64{2000};
    }
    void openAndStatus() {
        QFETCH(QString, root);
        QFETCH(QString, path);
        QFETCH(bool, opens);
        QFETCH(qint64, size);
        int error = 0;
        const std::shared_ptr<OpenedFile> file = OpenedFile::open(bytes(path), &error, bytes(root));
        QCOMPARE(file != nullptr, opens);
        FileIdentity identity;
        const int statusError = OpenedFile::statPath(bytes(path), &identity, bytes(root));
        QCOMPARE(statusError == 0, opens);
        if (opens) {
            QCOMPARE(file->identity().sizeBytes, size);
            QCOMPARE(identity.sizeBytes, size);
        } else {
            // ENOENT is not accepted: a row whose file was missing from the tree would fail here.
            QVERIFY2(error == ELOOP || error == ENOTDIR || error == EINVAL,
                     qPrintable(QString::number(error)));
        }
    }
};

QTEST_GUILESS_MAIN(TestNoLinkPath)
#include "tst_no_link_path.moc"
