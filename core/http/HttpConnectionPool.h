#pragma once

#include <atomic>
#include <mutex>
#include <vector>

typedef void CURL;

namespace quillmora {

// The libcurl handles of one client: each keeps its connections open for reuse. Shared with the
// worker threads, so it outlives a client that is dropped while an exchange runs.
class HttpConnectionPool {
public:
    HttpConnectionPool();
    ~HttpConnectionPool();
    HttpConnectionPool(const HttpConnectionPool&) = delete;
    HttpConnectionPool& operator=(const HttpConnectionPool&) = delete;

    CURL* acquire();
    void release(CURL* handle);

    // Once set, running exchanges stop at their next progress callback.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

private:
    std::mutex mutex_;
    std::vector<CURL*> idle_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace quillmora
