#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "queue/UploadQueueDatabase.h"
#include "scanner/SeenRecordStore.h"

using namespace quillmora;

// The scanner's record in the real queue file: what one run writes is what the next one reads.
class TestSeenRecordStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString file() const { return dir.filePath(QStringLiteral("queue.sqlite")); }

    static SeenFiles filesOf(std::initializer_list<std::pair<QByteArray, qint64>> entries) {
        SeenFiles files;
        for (const auto& [name, size] : entries) {
            files.insert(name, SeenFile{size, 1000 + size, 0});
        }
        return files;
    }

    // "name:size" in name order.
    static QStringList listed(const SeenFiles& files) {
        QStringList out;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            out << QString::fromUtf8(it.key()) + QLatin1Char(':') + QString::number(it->sizeBytes);
        }
        out.sort();
        return out;
    }

private Q_SLOTS:
    void init() {
        QFile::remove(file());
        QVERIFY(UploadQueueDatabase::prepare(file(), TimePoint(std::chrono::seconds(1'800'000'000))).usable);
    }

    // A record the app's earlier versions kept in a file of their own (this one was written by them)
    // is in the queue file after the first start, the old file gone; later starts read it from there.
    void aRecordFileOfEarlierVersionsIsCarriedOverOnce() {
        const QString old = dir.filePath(QStringLiteral("watch-record"));
        QFile::remove(old);
        QVERIFY(QFile::copy(QFINDTESTDATA("data/watch-record-v1"), old));
        const QByteArray scope =
            QByteArray("/photos/gala") + '\0' + "link-1" + '\0' + '\0' + "sub" + '\0' + "photos" + '\0';

        SeenRecordStore::adoptRecordFile(old, file());
        QVERIFY(!QFile::exists(old));
        const auto loaded = SeenRecordStore::load(file(), scope);
        QVERIFY(loaded && loaded->files);
        QCOMPARE(listed(*loaded->files),
                 (QStringList{QStringLiteral("IMG_0001.JPG:2048"), QStringLiteral("caf\uFFFD.jpg:8192"),
                              QStringLiteral("day2/IMG_0002.JPG:4096")}));
        QCOMPARE(loaded->files->value("IMG_0001.JPG").modifiedMs, 1767225600000);
        QVERIFY(loaded->files->contains(QByteArray("caf\xe9.jpg")));  // the name's bytes, not its text

        // Of another folder or target: not this one's record.
        const auto other = SeenRecordStore::load(file(), "/photos/other");
        QVERIFY(other && !other->files);
        QCOMPARE(other->scope, scope);

        SeenRecordStore::adoptRecordFile(old, file());  // nothing there any more: nothing changes
        QCOMPARE(SeenRecordStore::load(file(), scope)->files->size(), 3);
    }

    // After a whole record, each write carries only what changed: added, changed and gone files.
    // A whole record of another scope replaces it entirely.
    void changesAreWrittenByName() {
        UploadQueueDatabase queue(file());  // open beside it, as in the app
        QVERIFY(queue.isOpen());
        SeenFiles files = filesOf({{"a.jpg", 1}, {"b.jpg", 2}, {"c.jpg", 3}});
        QVERIFY(SeenRecordStore::save(file(), {"scope", files, {}, true, false}));
        files.remove("a.jpg");
        files.insert("b.jpg", SeenFile{20, 1020, 0});
        files.insert("d.jpg", SeenFile{4, 1004, 0});
        files.insert("e.jpg", SeenFile{5, 1005, 0});  // changed since, but not named: not written yet
        QVERIFY(SeenRecordStore::save(file(), {"scope", files, {"a.jpg", "b.jpg", "d.jpg"}, false, false}));
        auto loaded = SeenRecordStore::load(file(), "scope");
        QCOMPARE(listed(*loaded->files), (QStringList{QStringLiteral("b.jpg:20"), QStringLiteral("c.jpg:3"),
                                                      QStringLiteral("d.jpg:4")}));

        // Many files: the whole record goes in parts, old rows first.
        SeenFiles many;
        for (int i = 0; i < 1000; ++i) {
            many.insert(QByteArray::number(i) + ".jpg", SeenFile{i, i, 0});
        }
        QVERIFY(SeenRecordStore::save(file(), {"another", many, {}, true, true}));
        QVERIFY(!SeenRecordStore::load(file(), "scope")->files);
        loaded = SeenRecordStore::load(file(), "another");
        QCOMPARE(loaded->files->size(), 1000);
        QCOMPARE(loaded->files->value("999.jpg").sizeBytes, 999);
    }

    // The record goes into the queue's file as it is: never into a new, empty file where the queue's
    // was removed (the queue writes it anew with all it holds), never through a link in its place.
    void theRecordNeverMakesOrFollowsAFile() {
        QFile::remove(file());
        QVERIFY(!SeenRecordStore::save(file(), {"scope", filesOf({{"a.jpg", 1}}), {}, true, false}));
        QVERIFY(!SeenRecordStore::load(file(), "scope"));
        QVERIFY(!QFile::exists(file()));

        const QString target = dir.filePath(QStringLiteral("victim.sqlite"));
        QFile::remove(target);
        QVERIFY(UploadQueueDatabase::prepare(target, TimePoint(std::chrono::seconds(1))).usable);
        const qint64 before = QFileInfo(target).size();
        QVERIFY(QFile::link(target, file()));
        QVERIFY(!SeenRecordStore::save(file(), {"scope", filesOf({{"a.jpg", 1}}), {}, true, false}));
        QVERIFY(!SeenRecordStore::load(file(), "scope"));
        QCOMPARE(QFileInfo(target).size(), before);
        QVERIFY(!SeenRecordStore::load(target, "scope")->scope);

        // A link in the old record file's place is not read through; it goes, its target stays.
        QFile::remove(file());
        QVERIFY(UploadQueueDatabase::prepare(file(), TimePoint(std::chrono::seconds(1))).usable);
        const QString precious = dir.filePath(QStringLiteral("precious"));
        QFile::remove(precious);
        QVERIFY(QFile::copy(QFINDTESTDATA("data/watch-record-v1"), precious));
        const QString old = dir.filePath(QStringLiteral("watch-record"));
        QFile::remove(old);
        QVERIFY(QFile::link(precious, old));
        SeenRecordStore::adoptRecordFile(old, file());
        QVERIFY(!SeenRecordStore::load(file(), "scope")->scope);
        QVERIFY(QFile::exists(precious));
        QVERIFY(!QFileInfo(old).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestSeenRecordStore)
#include "tst_seen_record_store.moc"
