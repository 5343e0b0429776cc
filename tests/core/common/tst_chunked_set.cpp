/*
 * Runs one random stream of inserts and erases through a ChunkedSet and a std::set and requires
 * the same result from both at each step. The data rows choose how values are made and which are
 * erased. After the last step the whole contents are compared forwards and backwards, then the set
 * is drained from the front.
 */
#include <QtTest>
#include <random>
#include <set>
#include <vector>

#include "common/ChunkedSet.h"

using namespace quillmora;

// The set against std::set through long runs of the changes the queue makes: values that arrive in
// order, values that move to the end (an item's time of change), and values anywhere.
class TestChunkedSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void agreesWithAnOrderedSet_data() {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<int>("range");
        QTest::newRow("appended, some erased") << 0 << 0;
        QTest::newRow("moved to the end") << 1 << 0;
        // With 700 possible values, many inserts hit one already present, so the duplicate result
        // is compared too.
        QTest::newRow("anywhere, dense") << 2 << 700;
        QTest::newRow("anywhere, sparse") << 2 << 1'000'000;
    }

    void agreesWithAnOrderedSet() {
        QFETCH(int, pattern);
        QFETCH(int, range);
        // The fixed seed makes each run repeat the same steps, so a failure can be reproduced.
        std::mt19937 random(11);
        ChunkedSet<std::pair<long, int>> set;
        std::set<std::pair<long, int>> reference;
        long clock = 0;
        for (int step = 0; step < 40'000; ++step) {
            const int roll = static_cast<int>(random() % 100);
            std::pair<long, int> value;
            if (pattern == 2) {
                value = {static_cast<long>(random() % static_cast<unsigned>(range)), 0};
            } else {
                // The clock rises on each step, so a new pair sorts after all earlier ones and is
                // never a duplicate.
                value = {++clock, step};
            }
            if (roll < 60 || reference.empty()) {
                QCOMPARE(set.insert(value), reference.insert(value).second);
            } else {
                // An existing value (from near the end when values move on) or an absent one.
                auto victim = reference.begin();
                // Zero is never used as a divisor, since only pattern 1 evaluates the modulo by
                // back. With 1000 values the victim's index lies between 700 and 999.
                const std::size_t back = pattern == 1 ? std::min<std::size_t>(reference.size(), 300) : 0;
                std::advance(victim, pattern == 1 ? reference.size() - 1 - random() % back
                                                  : random() % reference.size());
                // Generated values are never negative, so {-1, -1} is always absent. The copy
                // outlives the erased node.
                const std::pair<long, int> erased = roll < 95 ? *victim : std::pair<long, int>{-1, -1};
                QCOMPARE(set.erase(erased), reference.erase(erased));
            }
            if (step % 97 == 0 && !reference.empty()) {
                QCOMPARE(set.front(), *reference.begin());
                QCOMPARE(set.back(), *reference.rbegin());
            }
            QCOMPARE(set.size(), reference.size());
        }
        // Giving both end iterators makes a difference in length fail as well.
        QVERIFY(std::equal(set.begin(), set.end(), reference.begin(), reference.end()));
        std::vector<std::pair<long, int>> backwards;
        set.forEachBackwards([&](const std::pair<long, int>& v) {
            backwards.push_back(v);
            return true;
        });
        QVERIFY(std::equal(backwards.begin(), backwards.end(), reference.rbegin(), reference.rend()));
        while (!reference.empty()) {
            QCOMPARE(set.front(), *reference.begin());
            set.popFront();
            reference.erase(reference.begin());
        }
        QVERIFY(set.empty());
        QVERIFY(set.begin() == set.end());
    }
};

QTEST_GUILESS_MAIN(TestChunkedSet)
#include "tst_chunked_set.moc"
