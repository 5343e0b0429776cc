#include "http/HttpSharedCache.h"

#include "http/CurlLibrary.h"

namespace quillmora {

namespace {

void lockShared(CURL*, curl_lock_data data, curl_lock_access, void* cache) {
    static_cast<HttpSharedCache*>(cache)->lockFor(data).lock();
}

void unlockShared(CURL*, curl_lock_data data, void* cache) {
    static_cast<HttpSharedCache*>(cache)->lockFor(data).unlock();
}

}  // namespace

HttpSharedCache::HttpSharedCache() = default;

HttpSharedCache::~HttpSharedCache() {
    if (share_) {
        // The pools that used it cleaned up their handles first; it exists only once libcurl is loaded.
        CurlLibrary::get()->shareCleanup(share_);
    }
}

CURLSH* HttpSharedCache::handle() {
    std::call_once(made_, [this] {
        const CurlLibrary* curl = CurlLibrary::get();
        share_ = curl ? curl->shareInit() : nullptr;
        if (!share_) {
            return;
        }
        curl->shareSetopt(share_, CURLSHOPT_LOCKFUNC, &lockShared);
        curl->shareSetopt(share_, CURLSHOPT_UNLOCKFUNC, &unlockShared);
        curl->shareSetopt(share_, CURLSHOPT_USERDATA, this);
        curl->shareSetopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl->shareSetopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl->shareSetopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    });
    return share_;
}

}  // namespace quillmora
