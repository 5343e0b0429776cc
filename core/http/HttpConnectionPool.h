#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "http/HttpSharedCache.h"

typedef void CURL;

namespace quillmora {

// The libcurl handles of one client; their connections live in the shared cache, kept open for
// reuse. Shared with the worker threads, so it outlives a client that is dropped while an exchange
// runs.
class HttpConnectionPool {
public:
    explicit HttpConnectionPool(std::shared_ptr<HttpSharedCache> cache);
    ~HttpConnectionPool();
    HttpConnectionPool(const HttpConnectionPool&) = delete;
    HttpConnectionPool& operator=(const HttpConnectionPool&) = delete;

    CURL* acquire();
    void release(CURL* handle);
    CURLSH* share() const { return cache_->handle(); }
    HttpSharedCache& cache() const { return *cache_; }

    // Once set, running exchanges stop at their next progress callback.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

private:
    std::shared_ptr<HttpSharedCache> cache_;  // outlives the handles, which are cleaned up first
    std::mutex mutex_;
    std::vector<CURL*> idle_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace quillmora
