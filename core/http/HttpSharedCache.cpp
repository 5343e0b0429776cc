/*
 * Creates one libcurl share object on demand and supplies the locks that handles on several
 * threads use around it, one mutex per kind of data.
 */
#include "http/HttpSharedCache.h"

#include <curl/curl.h>

namespace quillmora {

namespace {

// Returns with the mutex held; libcurl releases it through unlockShared with the same data value.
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
        // The pools that used it cleaned up their handles first.
        curl_share_cleanup(share_);
    }
}

CURLSH* HttpSharedCache::handle() {
    // If curl_share_init fails, the flag still counts as done, so later calls return null without
    // another try.
    std::call_once(made_, [this] {
        share_ = curl_share_init();
        if (!share_) {
            return;
        }
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &lockShared);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &unlockShared);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    });
    return share_;
}

}  // namespace quillmora
