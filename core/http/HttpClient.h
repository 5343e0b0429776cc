#pragma once

#include <qcoro/qcorotask.h>
#include <atomic>
#include <functional>
#include <memory>

#include "http/HttpClientOptions.h"
#include "http/HttpRequest.h"
#include "http/HttpResponse.h"
#include "http/HttpTransfer.h"

namespace quillmora {

class HttpConnectionPool;

// HTTP on libcurl. Each exchange runs as blocking easy transfers on a worker thread of a pool of its
// own and comes back as a value; connections are kept per client and reused. Redirects are followed
// here, not by libcurl, so that credentials never travel to another origin, https never falls back
// to http and a PUT never silently becomes another method. Every answer, whatever its status, is
// returned; a failure without one comes back as its HttpTransportError, a value like the answer.
class HttpClient {
public:
    // Bytes sent and total of the request body; called on the thread that called send().
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    QCoro::Task<HttpOutcome> send(HttpRequest request, Progress progress = {});

    // Headers that must not leave the origin they were meant for.
    static bool isCredentialHeader(const QByteArray& lowerCaseName);
    static QByteArray defaultUserAgent();

private:
    HttpClientOptions options_;
    std::shared_ptr<HttpConnectionPool> pool_;
    std::shared_ptr<std::atomic<bool>> alive_;
};

}  // namespace quillmora
