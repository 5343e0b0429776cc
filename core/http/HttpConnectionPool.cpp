/*
 * Lends libcurl handles to exchanges and takes them back for reuse, creating one only when none is
 * idle; the mutex guards the idle list alone.
 */
#include "http/HttpConnectionPool.h"

#include <curl/curl.h>

#include <mutex>

namespace quillmora {

HttpConnectionPool::HttpConnectionPool(std::shared_ptr<HttpSharedCache> cache) : cache_(std::move(cache)) {}

HttpConnectionPool::~HttpConnectionPool() {
    for (CURL* handle : idle_) {
        curl_easy_cleanup(handle);
    }
}

CURL* HttpConnectionPool::acquire() {
    // Once per process, before the first handle; a function-local static is initialised thread-safely.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) {
        return nullptr;
    }
    // Called for its effect: the share is created after the global initialisation and before the
    // first handle.
    cache_->handle();
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            CURL* handle = idle_.back();
            idle_.pop_back();
            return handle;
        }
    }
    return curl_easy_init();
}

void HttpConnectionPool::release(CURL* handle) {
    std::lock_guard lock(mutex_);
    idle_.push_back(handle);
}

}  // namespace quillmora
