#include "http/HttpConnectionPool.h"

#include <curl/curl.h>

#include <mutex>

namespace quillmora {

HttpConnectionPool::HttpConnectionPool() = default;

HttpConnectionPool::~HttpConnectionPool() {
    for (CURL* handle : idle_) {
        curl_easy_cleanup(handle);
    }
}

CURL* HttpConnectionPool::acquire() {
    // Loading the TLS library costs memory and start-up time: only once the first exchange runs.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
