#pragma once

#include <mutex>
#include <vector>

typedef void CURLSH;

namespace quillmora {

// The connections, TLS sessions and DNS answers that several HTTP clients share: the service
// client's upload-URL requests and the PUTs after them reuse kept-alive connections per origin,
// whichever client and worker runs them. Only transport state is shared, never a request's headers.
class HttpSharedCache {
public:
    HttpSharedCache();
    ~HttpSharedCache();
    HttpSharedCache(const HttpSharedCache&) = delete;
    HttpSharedCache& operator=(const HttpSharedCache&) = delete;

    // Made at the first call, so that libcurl and the TLS library load only once an exchange runs.
    // Null when libcurl could not make one (then every handle keeps its own). Thread-safe.
    CURLSH* handle();
    // The lock libcurl takes around one kind of shared data (a curl_lock_data value).
    std::mutex& lockFor(int data) { return locks_[static_cast<unsigned>(data) % kLockKinds]; }

    // The sockets of the connections, so that a transfer finds its own (by its local port) and asks how
    // much of what it wrote the peer has yet to acknowledge. Thread-safe.
    void addSocket(int socket);
    void removeSocket(int socket);
    // The socket between these two ports (the kernel may give one local port to connections to other
    // peers); -1 when there is none.
    int socketBetween(int localPort, int peerPort);

private:
    static constexpr unsigned kLockKinds = 8;  // more than curl_lock_data has

    std::once_flag made_;
    CURLSH* share_ = nullptr;
    std::mutex locks_[kLockKinds];
    std::mutex socketsMutex_;
    std::vector<int> sockets_;
};

}  // namespace quillmora
