// Query and update costs of the indexed upload queue against the literal linear reference, at 1,000,
// 10,000 and 100,000 items in mixed states, plus the memory the items take (resident size; at 1,000
// items within the noise of a page or two).
#include <malloc.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "ProcessFigures.h"
#include "queue/UploadQueueRepository.h"
#include "support/ManualClock.h"
#include "support/ReferenceUploadQueue.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace std::chrono;

namespace {

double medianNanos(int runs, int innerLoops, const std::function<void()>& body) {
    std::vector<double> samples;
    for (int r = 0; r < runs; ++r) {
        const auto start = steady_clock::now();
        for (int i = 0; i < innerLoops; ++i) {
            body();
        }
        samples.push_back(duration<double, std::nano>(steady_clock::now() - start).count() / innerLoops);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

QString idFor(int i) {
    return QStringLiteral("/Volumes/EOS_DIGITAL/DCIM/100CANON/IMG_%1.JPG|%2|%3")
        .arg(i, 6, 10, QLatin1Char('0'))
        .arg(4'000'000 + i)
        .arg(1'765'000'000'000LL + i);
}

// Mixed states as an event leaves them: most done, some failed (due and waiting), some queued.
template <typename Queue>
void fill(Queue& queue, ManualClock& clock, int count, std::mt19937& random) {
    for (int i = 0; i < count; ++i) {
        // As the scanner reports a file: the id is its signature, the name the path's last part.
        const QString id = idFor(i);
        const QString path = id.section(QLatin1Char('|'), 0, 0);
        queue.enqueue(id, path, path.section(QLatin1Char('/'), -1), 4'000'000 + i, 1'765'000'000'000LL + i);
        clock.advance(microseconds(random() % 3000));
        const int roll = static_cast<int>(random() % 100);
        if (roll < 80) {
            queue.markQueued(id);
            queue.markUploading(id);
            queue.markDone(id);
        } else if (roll < 90) {
            queue.markQueued(id);
            queue.markUploading(id);
            queue.markFailed(id, Failure{FailureKind::Other, std::nullopt,
                                         QStringLiteral("ServiceRequestError [bad response]: HTTP 503")});
        } else if (roll < 92) {
            queue.markQueued(id);
            queue.markUploading(id);
        }
    }
}

// Read from the process, as the system counts it: large blocks are mapped apart from the heap and a
// heap count (mallinfo2) misses them. Freed memory is handed back first, so only what lives counts.
double residentBytes() {
    malloc_trim(0);
    return static_cast<double>(bench::residentKiB()) * 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("%-8s %-20s %14s %14s %10s\n", "items", "operation", "indexed (ns)", "reference (ns)",
                "ratio");
    for (const int count : {1'000, 10'000, 100'000}) {
        std::mt19937 random(7);
        auto clock = std::make_shared<ManualClock>();
        const double before = residentBytes();
        UploadQueueRepository queue(clock);
        fill(queue, *clock, count, random);
        const double queueBytes = residentBytes() - before;

        std::mt19937 random2(7);
        auto refClock = std::make_shared<ManualClock>();
        ReferenceUploadQueue reference(refClock);
        fill(reference, *refClock, count, random2);
        clock->advance(seconds(15));  // some failed items are due, some not
        refClock->set(clock->now());

        const int refRuns = count >= 100'000 ? 5 : 11;
        const int refLoops = count >= 100'000 ? 1 : 5;
        auto row = [&](const char* name, const std::function<void()>& indexed,
                       const std::function<void()>& literal) {
            const double a = medianNanos(31, 200, indexed);
            const double b = medianNanos(refRuns, refLoops, literal);
            std::printf("%-8d %-20s %14.0f %14.0f %9.0fx\n", count, name, a, b, b / a);
        };
        volatile int sink = 0;
        row(
            "counters", [&] { sink = sink + queue.counters().done; },
            [&] { sink = sink + reference.counters().done; });
        row(
            "hasFailedItems", [&] { sink = sink + queue.hasFailedItems(); },
            [&] { sink = sink + reference.hasFailedItems(); });
        row(
            "nextProcessableItem", [&] { sink = sink + queue.nextProcessableItem().has_value(); },
            [&] { sink = sink + reference.nextProcessableItem().has_value(); });
        row(
            "recentItems", [&] { sink = sink + static_cast<int>(queue.recentItems().size()); },
            [&] { sink = sink + static_cast<int>(reference.recentItems().size()); });

        // Updates on the indexed queue alone: enqueue a fresh item and move it through its states.
        std::vector<QString> fresh;
        for (int i = 0; i < 31 * 200; ++i) {
            fresh.push_back(idFor(count + i));
        }
        std::size_t next = 0;
        const double enqueueNs = medianNanos(31, 200, [&] {
            const QString& id = fresh[next++];
            queue.enqueue(id, id, id, 1, 1);
        });
        std::size_t marked = 0;
        const double markNs =
            medianNanos(
                31, 200,
                [&] {
                    const QString& id = fresh[marked++];
                    queue.markQueued(id);
                    queue.markUploading(id);
                    queue.markFailed(id, Failure{FailureKind::Other, std::nullopt, QStringLiteral("x")});
                    queue.retryFailedNow();
                    queue.markQueued(id);
                    queue.markUploading(id);
                    queue.markDone(id);
                }) /
            7;
        std::printf("%-8d %-20s %14.0f\n", count, "enqueue", enqueueNs);
        std::printf("%-8d %-20s %14.0f   (mean of queued/uploading/failed/retry/queued/uploading/done)\n",
                    count, "mark", markNs);
        std::printf("%-8d %-20s %14.1f MiB (%.0f bytes per item)\n\n", count, "memory of items",
                    queueBytes / (1024.0 * 1024.0), queueBytes / count);
    }
    return 0;
}
