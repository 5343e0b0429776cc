#include "StandInServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quillmora::standin {

namespace {

std::string lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char holds for non-ASCII bytes where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// For measuring durations: unlike the system clock it never jumps when the wall time is set, so
// two of these values can be subtracted.
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Fills what the request head tells. Body, length, hash and stored path are left to the handlers
// that read a body.
RecordedRequest recordOf(const httplib::Request& request) {
    RecordedRequest recorded;
    recorded.receivedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    recorded.headSteadyMs = steadyMs();
    recorded.method = request.method;
    recorded.path = request.path;
    recorded.remotePort = request.remote_port;
    // The query is cut from the raw target: "/geteventsandalbums?a=1" gives "a=1", and a target
    // without '?' gives an empty query.
    const auto question = request.target.find('?');
    recorded.query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
    for (const auto& [name, value] : request.headers) {
        const std::string key = lower(name);
        // cpp-httplib lists the connection's own addresses among the headers under these names;
        // the client did not send them, so they stay out of the record.
        if (key == "remote_addr" || key == "remote_port" || key == "local_addr" || key == "local_port") {
            continue;
        }
        // Keys are lower case, so a lookup must be too. A header sent twice keeps the value met
        // last.
        recorded.headers[key] = value;
    }
    return recorded;
}

std::string hexSha256(const std::string& data) {
    return QCryptographicHash::hash(QByteArrayView(data.data(), static_cast<qsizetype>(data.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// "Bearer demo-key" gives "demo-key". A missing header, another scheme or a different spelling of
// the prefix gives an empty string, which stands for no key.
std::string bearerKey(const httplib::Request& request) {
    const std::string value = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    return value.rfind(prefix, 0) == 0 ? value.substr(prefix.size()) : std::string();
}

// Only the last component, and never a way out of the store.
std::string safeFileName(const std::string& name) {
    // "../../a.jpg" becomes "a.jpg". "photos/" has an empty last component and ".." would name the
    // parent folder, so both end up as "upload.bin".
    std::string base = std::filesystem::path(name).filename().string();
    if (base.empty() || base == "." || base == "..") {
        base = "upload.bin";
    }
    return base;
}

// As a real front end answers something this small: as it is. (cpp-httplib compresses a body whose
// type is exactly "application/json", and Brotli for a 60-byte answer cost more than the rest of it.)
constexpr const char* kJson = "application/json; charset=utf-8";

// Unguessable, as a presigned URL's signature is: no other local user can write to a stored upload.
std::string newToken() {
    // Two 64-bit words are 16 bytes, so the token is 32 hex digits. It holds no '/', which the PUT
    // route relies on to find where it ends.
    quint64 words[2];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex().toStdString();
}

// Besides making the name fit a URL, this turns quotes and backslashes into %22 and %5C, so the
// result can stand inside a JSON string without further escaping.
std::string percentEncode(const std::string& text) {
    return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

}  // namespace

StandInServer::StandInServer(Options options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
    if (options_.eventsJson.empty()) {
        options_.eventsJson = demoEventsJson();
    }
    server_->set_read_timeout(60, 0);
    // As a real service's front end does, a connection serves many requests (cpp-httplib's default is 5).
    server_->set_keep_alive_max_count(1000);
    server_->set_write_timeout(60, 0);
    // Every kept-alive answer at once, not after Nagle waits for the client's delayed ACK (40 ms each).
    server_->set_tcp_nodelay(true);
    if (options_.receiveBufferBytes > 0) {
        // Set on the listening socket before it listens: the accepted ones inherit it.
        server_->set_socket_options([bytes = options_.receiveBufferBytes](int sock) {
            // Setting a callback replaces the library's own, so its default options have to be
            // applied here by hand.
            httplib::default_socket_options(sock);
            setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
        });
    }
    installHandlers();
}

StandInServer::~StandInServer() {
    // The handlers use this object's members, so the serving thread has to be joined before those
    // are destroyed.
    stop();
}

int StandInServer::start(int port) {
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    // A failed bind ends here, before a thread exists, so a later stop() has nothing to join.
    if (port_ <= 0) {
        return -1;
    }
    // Bound and listening already: connections queue until the accept loop runs.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is a no-op until the loop runs; wait for it so that an early stop cannot be lost.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return port_;
}

void StandInServer::sleepMs(int ms) {
    // Bounded, and cut short by stop(), so a stall never holds up the end of a test.
    std::unique_lock lock(mutex_);
    // The wait releases mutex_, so other requests go on during a stall; the caller must not hold
    // it already. The predicate ignores spurious wake-ups and returns at once when stopping_ is
    // set. A stall of 200,000 ms ends after 120,000.
    stopWake_.wait_for(lock, std::chrono::milliseconds(std::min(ms, 120'000)), [this] { return stopping_; });
}

void StandInServer::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a handler about to wait in sleepMs() either sees the flag or is
        // already waiting when the notification comes.
        stopping_ = true;
    }
    stopWake_.notify_all();
    // Stalled handlers have been woken by now, which matters because the join waits for running
    // handlers to finish. On a second call, such as the destructor's after an explicit stop(), the
    // thread is no longer joinable and this is skipped.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

std::string StandInServer::baseUrl() const {
    // Takes no lock, so the upload-URL handler can call it while holding mutex_.
    return "http://127.0.0.1:" + std::to_string(port_);
}

void StandInServer::setUploadBaseUrl(std::string origin) {
    std::lock_guard lock(mutex_);
    uploadBaseUrl_ = std::move(origin);
}

void StandInServer::addRule(StandInRule rule) {
    std::lock_guard lock(mutex_);
    rules_.push_back(std::move(rule));
}

void StandInServer::clearRules() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

std::vector<RecordedRequest> StandInServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> StandInServer::requestsTo(const std::string& pathPrefix) const {
    std::vector<RecordedRequest> matching;
    // Works on the copy that requests() makes, so the lock is not held while filtering. An empty
    // prefix matches every request.
    for (const RecordedRequest& request : requests()) {
        if (request.path.rfind(pathPrefix, 0) == 0) {
            matching.push_back(request);
        }
    }
    return matching;
}

int StandInServer::objectCount(const std::string& linkId) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(objects_.begin(), objects_.end(),
                                          [&](const auto& object) { return object.second == linkId; }));
}

void StandInServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// The rule added first wins when several match, and matching uses it up: with times = 2 the first
// request leaves 1, the second brings it to 0 and removes the rule. A times of -1 is not counted
// down, so that rule stays until clearRules().
std::optional<StandInRule> StandInServer::takeRule(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if ((it->method.empty() || it->method == method) && path.rfind(it->pathPrefix, 0) == 0) {
            // Copied before the erase below, which would leave a reference to the element
            // dangling.
            StandInRule rule = *it;
            if (it->times > 0 && --it->times == 0) {
                rules_.erase(it);
            }
            return rule;
        }
    }
    return std::nullopt;
}

std::optional<StandInRule> StandInServer::ruleFor(const std::string& method, const std::string& path) {
    // Scripted rules come before chance. takeRule() has released mutex_ when it returns; the mutex
    // is not recursive, so it must not be called under the lock taken below.
    if (auto rule = takeRule(method, path)) {
        return rule;
    }
    std::lock_guard lock(mutex_);
    // One roll from 0 to 99 decides both failures. With 10 percent errors and 5 percent drops, 0
    // to 9 answer 503, 10 to 14 drop a PUT and the rest pass. The generator has a fixed seed, so
    // the same order of requests meets the same failures.
    const int roll = static_cast<int>(random_() % 100);
    if (roll < options_.randomErrorPercent) {
        StandInRule error;
        error.status = 503;
        error.body = R"({"error":"Service temporarily unavailable"})";
        return error;
    }
    if (method == "PUT" && roll < options_.randomErrorPercent + options_.randomDropPercent) {
        StandInRule drop;
        // The drop comes once 16,384 bytes have arrived; a shorter body ends before that and is
        // handled normally.
        drop.dropAfterBytes = 16 * 1024;
        return drop;
    }
    return std::nullopt;
}

void StandInServer::record(RecordedRequest request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

std::string StandInServer::demoEventsJson() {
    // The events differ in shape: albums come under "albums" or "subAlbums" or not at all, their
    // ids as "id" or "albumId", their titles as "title" or "name". A client that reads the whole
    // list has to cope with each form.
    return R"({"events":[)"
           R"({"linkId":"summer-gala-2026","title":"Summer Gala 2026","albums":[)"
           R"({"id":"ceremony","title":"Ceremony"},{"id":"party","title":"Party"},{"id":"portraits","name":"Portraits"}]},)"
           R"({"linkId":"conference-day-1","title":"Tech Conference – Day 1","subAlbums":[)"
           R"({"albumId":"keynote","title":"Keynote"},{"albumId":"booths","title":"Booths"}]},)"
           R"({"linkId":"team-offsite","title":"Team Offsite"}]})";
}

void StandInServer::trickle(httplib::Response& response, int intervalMs, const std::string& contentType) {
    // The length is announced up front and spans about two minutes: 500 ms gives 240 bytes. An
    // interval above 120,000 ms would round to 0, hence the minimum of 1. The interval must not be
    // 0, which both callers check.
    const int bytes = std::max(1, 120'000 / intervalMs);
    response.set_content_provider(static_cast<size_t>(bytes), contentType.c_str(),
                                  [this, intervalMs](size_t offset, size_t, httplib::DataSink& sink) {
                                      sleepMs(intervalMs);
                                      {
                                          std::lock_guard<std::mutex> lock(mutex_);
                                          // stop() cuts the sleep short; without this check the
                                          // remaining bytes would still be sent one after another.
                                          // Returning false ends the answer unfinished.
                                          if (stopping_) {
                                              return false;
                                          }
                                      }
                                      // An opening brace followed by blanks: the JSON is begun and
                                      // never completed.
                                      const char byte = offset == 0 ? '{' : ' ';
                                      return sink.write(&byte, 1);
                                  });
}

void StandInServer::installHandlers() {
    // Bodies are bounded before they are read: a PUT's by its announced length (one without a length is
    // refused), any other request's by kMaxRequestBody.
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        const bool put = request.method == "PUT";
        const bool lengthKnown = request.has_header("Content-Length");
        const bool chunked = request.has_header("Transfer-Encoding");
        const uint64_t length =
            lengthKnown ? std::strtoull(request.get_header_value("Content-Length").c_str(), nullptr, 10) : 0;
        // A PUT needs a Content-Length and must not be chunked. Any other request may have
        // neither, and then counts as length 0; a POST of 1,048,576 bytes passes and one of
        // 1,048,577 gets 413.
        if (put ? (!lengthKnown || chunked) : (chunked || length > kMaxRequestBody)) {
            // Recorded here because the routes, which otherwise do it, are not reached after
            // Handled. No rule is used up either.
            record(recordOf(request));
            response.status = put ? 411 : 413;
            response.set_header("Connection", "close");  // the unread body is never taken for a request
            response.set_content(put ? R"({"error":"A length is required"})" : R"({"error":"Too large"})",
                                 kJson);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A scripted answer, if a rule says so; true when it answered.
    auto scripted = [this](const httplib::Request& request, httplib::Response& response,
                           const std::optional<StandInRule>& rule) {
        if (!rule) {
            return false;
        }
        if (rule->stallBeforeMs > 0) {
            sleepMs(rule->stallBeforeMs);
        }
        // A rule without a status can still have delayed the request; the caller then gives its
        // normal answer.
        if (rule->status == 0) {
            return false;
        }
        response.status = rule->status;
        if (!rule->location.empty()) {
            response.set_header("Location", rule->location);
        }
        if (rule->trickleMs > 0) {
            trickle(response, rule->trickleMs, rule->contentType);
        } else if (!rule->body.empty()) {
            response.set_content(rule->body, rule->contentType.c_str());
        }
        (void)request;
        return true;
    };

    // The helper is captured by value here and in the other routes, since the local variable is
    // gone once this method returns.
    server_->Get("/geteventsandalbums",
                 [this, scripted](const httplib::Request& request, httplib::Response& response) {
                     RecordedRequest recorded = recordOf(request);
                     // Recorded before any stall, so a test can see the request while its answer
                     // is still held back.
                     record(recorded);
                     // Uses takeRule(), not ruleFor(): the random failures do not touch this
                     // route.
                     if (scripted(request, response, takeRule("GET", request.path))) {
                         return;
                     }
                     const std::string bearer = bearerKey(request);
                     const std::string headerKey = request.get_header_value("X-API-Key");
                     // A key from bearerKeys works in either header, one from headerOnlyKeys only
                     // as X-API-Key; sent as a bearer it gets 401. The checks for empty keep an
                     // absent header from counting as a key.
                     const bool ok = (!bearer.empty() && options_.bearerKeys.count(bearer)) ||
                                     (!headerKey.empty() && (options_.bearerKeys.count(headerKey) ||
                                                             options_.headerOnlyKeys.count(headerKey)));
                     if (!ok) {
                         response.status = 401;
                         response.set_content(R"({"error":"Invalid API key"})", kJson);
                         return;
                     }
                     response.set_content(options_.eventsJson, kJson);
                 });

    server_->Post("/getuploadurl", [this, scripted](const httplib::Request& request,
                                                    httplib::Response& response) {
        RecordedRequest recorded = recordOf(request);
        recorded.body = request.body;
        recorded.bodyLength = request.body.size();
        recorded.sha256 = hexSha256(request.body);
        record(recorded);
        if (scripted(request, response, ruleFor("POST", request.path))) {
            return;
        }
        // Text that is not a JSON object yields an empty one, so apiKey comes out empty and does
        // not match the bearer key: such a request ends in 401, not 400.
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        const std::string apiKey = body.value(QStringLiteral("apiKey")).toString().toStdString();
        if (!options_.bearerKeys.count(bearerKey(request)) || apiKey != bearerKey(request)) {
            response.status = 401;
            response.set_content(R"({"error":"Invalid API key"})", kJson);
            return;
        }
        // The event and album ids are kept as sent, because objectCount() compares them with the
        // caller's id; they are made fit for a path when the folder is built. A missing file name
        // becomes "upload.bin".
        UploadTarget target{body.value(QStringLiteral("linkId")).toString().toStdString(),
                            body.value(QStringLiteral("albumId")).toString().toStdString(),
                            safeFileName(body.value(QStringLiteral("fileName")).toString().toStdString())};
        if (target.linkId.empty()) {
            response.status = 400;
            response.set_content(R"({"error":"Missing linkId"})", kJson);
            return;
        }
        const std::string token = newToken();
        {
            std::lock_guard lock(mutex_);
            // Entered before the URL is sent, so the client's PUT finds its token however soon it
            // comes.
            uploads_[token] = target;
        }
        std::string origin;
        {
            std::lock_guard lock(mutex_);
            origin = uploadBaseUrl_.empty() ? baseUrl() : uploadBaseUrl_;
        }
        // On the way back the PUT route looks up the token alone; the name at the end is there for
        // the URL, and the stored file is named from the target.
        const std::string url = origin + "/upload/" + token + "/" + percentEncode(target.fileName);
        response.set_content(R"({"uploadUrl":")" + url + R"("})", kJson);
    });

    // The reader form hands over the body piece by piece, so a large upload is never held in
    // memory as a whole.
    server_->Put(R"(/upload/([^/]+)/.*)", [this](const httplib::Request& request, httplib::Response& response,
                                                 const httplib::ContentReader& reader) {
        RecordedRequest recorded = recordOf(request);
        // Taken once and used for the whole request; asking again would use up another turn of the
        // rule.
        const std::optional<StandInRule> rule = ruleFor("PUT", request.path);
        if (rule && rule->stallBeforeMs > 0) {
            sleepMs(rule->stallBeforeMs);
        }
        UploadTarget target;
        bool known = false;
        {
            std::lock_guard lock(mutex_);
            const auto found = uploads_.find(request.matches[1].str());
            if (found != uploads_.end()) {
                // Copied out, so the body can be read without holding mutex_.
                target = found->second;
                known = true;
            }
        }
        std::ofstream out;
        std::string storedPath;
        // A file is opened only for a known token, and not when a rule will answer with a status
        // of its own; the body is still read, measured and hashed in those cases.
        if (known && !options_.discard && !options_.storeDir.empty() && !(rule && rule->status)) {
            const std::filesystem::path folder =
                std::filesystem::path(options_.storeDir) / safeFileName(target.linkId) /
                (target.albumId.empty() ? "_event" : safeFileName(target.albumId));
            std::filesystem::create_directories(folder);
            storedPath = (folder / target.fileName).string();
            out.open(storedPath, std::ios::binary | std::ios::trunc);
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        uint64_t length = 0;
        bool dropped = false;
        bool stalled = false;
        const auto started = std::chrono::steady_clock::now();
        reader([&](const char* data, size_t size) {
            if (options_.hashUploads) {
                hash.addData(QByteArrayView(data, static_cast<qsizetype>(size)));
            }
            if (out.is_open()) {
                out.write(data, static_cast<std::streamsize>(size));
            }
            length += size;
            // Checked after a piece has been counted, so the total may pass the limit by part of a
            // piece. Returning false makes the reader stop.
            if (rule && rule->dropAfterBytes >= 0 && length >= static_cast<uint64_t>(rule->dropAfterBytes)) {
                dropped = true;
                return false;
            }
            // The flag makes the stall happen once; the length stays above the limit for all later
            // pieces.
            if (rule && !stalled && rule->stallAfterBytes >= 0 &&
                length >= static_cast<uint64_t>(rule->stallAfterBytes)) {
                stalled = true;
                sleepMs(rule->stallMs);
            }
            if (rule && rule->throttleBytesPerSecond > 0) {
                // The due time comes from the total since the start, so time already spent counts
                // and errors do not add up. At 50,000 bytes per second, 100,000 bytes are due 2 s
                // after the start.
                const auto due =
                    started + std::chrono::microseconds(length * 1'000'000 / rule->throttleBytesPerSecond);
                std::this_thread::sleep_until(due);
            }
            return true;
        });
        recorded.bodyLength = length;
        recorded.bodyEndedSteadyMs = steadyMs();
        // With hashUploads off no data was added, and this is the digest of empty input instead of
        // the body's.
        recorded.sha256 = hash.result().toHex().toStdString();
        recorded.storedPath = storedPath;
        if (out.is_open()) {
            // Closed before the request is recorded, so a test that sees the record can read the
            // file in full.
            out.close();
        }
        if (dropped) {
            if (!storedPath.empty()) {
                // A dropped upload leaves nothing behind: the partial file goes, the recorded path
                // is cleared and objects_ gets no entry.
                std::filesystem::remove(storedPath);
            }
            recorded.storedPath.clear();
            record(recorded);
            // Headers, then nothing: the client sees the connection end mid-answer.
            response.set_content_provider(1024, "text/plain",
                                          [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        // False when the connection ended early: 600 bytes of an announced 1000 do not count as an
        // object.
        const bool whole = request.has_header("Content-Length") &&
                           std::to_string(length) == request.get_header_value("Content-Length");
        if (known && whole && !(rule && rule->status)) {
            std::lock_guard lock(mutex_);
            // Entered before the answer is chosen, so a dropAnswer rule loses the answer but keeps
            // the object. A client that then sends the photo again through a new URL raises
            // objectCount() to 2.
            objects_[request.matches[1].str()] = target.linkId;
        }
        // A PUT shows up in requests() once its body has ended, so uploads that overlap are listed
        // in the order they finished.
        record(recorded);
        if (rule && rule->dropAnswer) {
            response.set_content_provider(1024, "text/plain",
                                          [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        // Written out here because the scripted helper would serve stallBeforeMs a second time. It
        // comes before the token check, so a rule's status also wins over the 403.
        if (rule && rule->status) {
            response.status = rule->status;
            if (!rule->location.empty()) {
                response.set_header("Location", rule->location);
            }
            if (rule->trickleMs > 0) {
                trickle(response, rule->trickleMs, rule->contentType);
            } else if (!rule->body.empty()) {
                response.set_content(rule->body, rule->contentType.c_str());
            }
            return;
        }
        if (!known) {
            response.status = 403;
            response.set_content("<Error><Code>AccessDenied</Code></Error>", "application/xml");
            return;
        }
        response.status = 200;
    });

    // Anything else is recorded and refused, so a test sees where a redirect led.
    auto fallback = [this, scripted](const httplib::Request& request, httplib::Response& response) {
        record(recordOf(request));
        if (scripted(request, response, takeRule(request.method, request.path))) {
            return;
        }
        response.status = 404;
        response.set_content(R"({"error":"Not found"})", kJson);
    };
    // These patterns match any path and the library tries routes in the order they were added, so
    // they have to stay last.
    server_->Get(".*", fallback);
    server_->Post(".*", fallback);
}

}  // namespace quillmora::standin
