/*
 * Builds one libcurl share object on demand and lends libcurl a mutex per kind of shared data
 * through two callbacks. Beside it runs a separate list of open sockets under a mutex of its own,
 * searched by port pair.
 */
#include "http/HttpSharedCache.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace quillmora {

namespace {

// The access argument is ignored: readers and writers alike take the mutex exclusively. The last
// argument is the CURLSHOPT_USERDATA pointer.
void lockShared(CURL*, curl_lock_data data, curl_lock_access, void* cache) {
    static_cast<HttpSharedCache*>(cache)->lockFor(data).lock();
}

void unlockShared(CURL*, curl_lock_data data, void* cache) {
    static_cast<HttpSharedCache*>(cache)->lockFor(data).unlock();
}

}  // namespace

HttpSharedCache::HttpSharedCache() = default;

HttpSharedCache::~HttpSharedCache() {
    // Must run in the destructor body, while the mutexes still exist: the cleanup calls the lock
    // callbacks again.
    if (share_) {
        // The pools that used it cleaned up their handles first.
        curl_share_cleanup(share_);
    }
}

void HttpSharedCache::addSocket(int socket) {
    const std::lock_guard lock(socketsMutex_);
    sockets_.push_back(socket);
}

void HttpSharedCache::removeSocket(int socket) {
    const std::lock_guard lock(socketsMutex_);
    std::erase(sockets_, socket);
}

namespace {

// The port of one end of a socket; -1 when it has none.
int portOf(int socket, bool peer) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    auto* where = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? getpeername(socket, where, &length) : getsockname(socket, where, &length)) != 0) {
        return -1;
    }
    // Ports are stored in network byte order, hence ntohs.
    return address.ss_family == AF_INET6  ? ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port)
           : address.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port)
                                          : -1;
}

}  // namespace

int HttpSharedCache::socketBetween(int localPort, int peerPort) {
    // Held for the whole search: a closing socket is removed under this lock before it is closed,
    // so no number here can be reused midway.
    const std::lock_guard lock(socketsMutex_);
    for (const int socket : sockets_) {
        if (portOf(socket, false) == localPort && portOf(socket, true) == peerPort) {
            return socket;
        }
    }
    return -1;
}

CURLSH* HttpSharedCache::handle() {
    // A failed init is not tried again: later calls return the same null.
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
