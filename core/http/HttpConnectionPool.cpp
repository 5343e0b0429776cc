#include "http/HttpConnectionPool.h"

#include "http/CurlLibrary.h"

#include <mutex>

namespace quillmora {

HttpConnectionPool::HttpConnectionPool(std::shared_ptr<HttpSharedCache> cache) : cache_(std::move(cache)) {}

HttpConnectionPool::~HttpConnectionPool() {
    for (CURL* handle : idle_) {
        CurlLibrary::get()->easyCleanup(handle);  // handles exist only once it is loaded
    }
}

CURL* HttpConnectionPool::acquire() {
    const CurlLibrary* curl = CurlLibrary::get();  // loads libcurl on the first exchange
    if (!curl) {
        return nullptr;
    }
    cache_->handle();
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            CURL* handle = idle_.back();
            idle_.pop_back();
            return handle;
        }
    }
    return curl->easyInit();
}

void HttpConnectionPool::release(CURL* handle) {
    std::lock_guard lock(mutex_);
    idle_.push_back(handle);
}

}  // namespace quillmora
