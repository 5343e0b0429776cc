#include <QHash>
#include <QtTest>
#include <random>

#include "queue/PathTable.h"

using namespace quillmora;

class TestPathTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Many paths, some held by several items (versions of one file), against a hash of lists; the
    // table grows through several rehashes and arena blocks on the way.
    void findsEveryItemOfAPath() {
        std::mt19937 random(5);
        PathTable table;
        QHash<QByteArray, QList<quint32>> reference;
        for (quint32 item = 0; item < 60'000; ++item) {
            const bool again = item > 0 && random() % 10 == 0;
            const QByteArray path =
                again ? table.pathOf(static_cast<quint32>(random() % item)).toByteArray()
                      : "/Volumes/EOS_DIGITAL/DCIM/IMG_" + QByteArray::number(item) + ".CR3";
            table.append(path);
            reference[path].prepend(item);
        }
        QCOMPARE(table.size(), 60'000u);
        for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
            QList<quint32> found;
            for (quint32 item = table.newestOf(it.key()); item != PathTable::kNone;
                 item = table.olderOf(item)) {
                QCOMPARE(table.pathOf(item), QByteArrayView(it.key()));
                found.append(item);
            }
            QCOMPARE(found, it.value());
        }
        QVERIFY(!table.contains("/Volumes/EOS_DIGITAL/DCIM/IMG_60000.CR3"));
        QVERIFY(!table.contains("/Volumes/EOS_DIGITAL/DCIM/IMG_1.CR"));
    }

    // Bytes are kept as they are: an empty path, bytes that are not UTF-8 and a path longer than an
    // arena block, each found again next to ordinary ones.
    void keepsAnyBytes() {
        PathTable table;
        const QByteArray longPath = "/" + QByteArray(200'000, 'x');
        const QList<QByteArray> paths{"/a", QByteArray(), QByteArray("/caf\xe9\0d", 7), longPath, "/b"};
        for (const QByteArray& path : paths) {
            table.append(path);
        }
        for (quint32 item = 0; item < static_cast<quint32>(paths.size()); ++item) {
            QCOMPARE(table.pathOf(item).toByteArray(), paths[item]);
            QCOMPARE(table.newestOf(paths[item]), item);
            QCOMPARE(table.olderOf(item), PathTable::kNone);
        }
        table.clear();
        QCOMPARE(table.size(), 0u);
        QVERIFY(!table.contains("/a"));
        table.append("/a");
        QCOMPARE(table.newestOf("/a"), 0u);
    }
};

QTEST_GUILESS_MAIN(TestPathTable)
#include "tst_path_table.moc"
