#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RecordedRequest.h"
#include "StandInRule.h"

namespace httplib {
class Server;
struct Response;
}  // namespace httplib

namespace quillmora::standin {

// A local imitation of the photo service on loopback: events and albums for known keys, presigned
// upload URLs back to itself, and PUT bodies streamed to a folder (or discarded) with their SHA-256.
// It records every request and can be told to misbehave. Thread-safe.
class StandInServer {
public:
    struct Options {
        std::string storeDir;     // where uploads land; empty with discard
        bool discard = false;     // drop upload bodies after hashing them
        bool hashUploads = true;  // off for throughput benchmarks: hashing is slower than loopback
        std::set<std::string> bearerKeys = {"demo-key"};
        std::set<std::string> headerOnlyKeys;  // accepted only as X-API-Key
        std::string eventsJson;                // the events answer; demo events when empty
        int randomErrorPercent = 0;            // share of upload-URL requests and PUTs answered with 503
        int randomDropPercent = 0;             // share of PUTs whose connection is dropped mid-body
        // The connections' receive buffer (0: the system's): small, a body the server stops reading
        // soon stops being acknowledged, as behind a slow link.
        int receiveBufferBytes = 0;
    };

    explicit StandInServer(Options options);
    ~StandInServer();

    // Binds 127.0.0.1 (port 0: any free one) and serves on a thread of its own; yields the port.
    int start(int port = 0);
    void stop();
    std::string baseUrl() const;
    // The origin its upload URLs name (a proxy in front of it); its own by default.
    void setUploadBaseUrl(std::string origin);

    void addRule(StandInRule rule);
    void clearRules();
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& pathPrefix) const;
    // Objects stored for an event (any album), as a storage keeps them: one per upload URL, which a
    // second PUT to the same URL replaces. A count above the photos sent means copies in the gallery.
    int objectCount(const std::string& linkId) const;
    void clearRequests();

    static std::string demoEventsJson();
    // The longest request body other than a PUT's (a PUT's is its announced length).
    static constexpr uint64_t kMaxRequestBody = 1024 * 1024;

private:
    struct UploadTarget {
        std::string linkId;
        std::string albumId;
        std::string fileName;
    };

    std::optional<StandInRule> takeRule(const std::string& method, const std::string& path);
    // A scripted rule, else now and then a random failure when the options ask for them.
    std::optional<StandInRule> ruleFor(const std::string& method, const std::string& path);
    void record(RecordedRequest request);
    void installHandlers();
    void sleepMs(int ms);
    // An answer of one byte per interval, as a server that hangs on mid-answer.
    void trickle(httplib::Response& response, int intervalMs, const std::string& contentType);

    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
    std::vector<StandInRule> rules_;
    std::string uploadBaseUrl_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, UploadTarget> uploads_;
    std::map<std::string, std::string> objects_;  // upload token -> event, once a whole body arrived
    std::mt19937 random_{20261216};
};

}  // namespace quillmora::standin
