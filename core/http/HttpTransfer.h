#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "http/HttpClientOptions.h"
#include "http/HttpRequest.h"
#include "http/HttpResponse.h"
#include "http/HttpTransportError.h"

namespace quillmora {

class HttpConnectionPool;

struct HttpOutcome {
    std::optional<HttpResponse> response;
    std::optional<HttpTransportError> error;
};

// One exchange, redirects included, as blocking libcurl transfers. Runs on a worker thread.
class HttpTransfer {
public:
    using ProgressSink = std::function<void(qint64 sent, qint64 total)>;

    static HttpOutcome run(const std::shared_ptr<HttpConnectionPool>& pool, const HttpClientOptions& options,
                           HttpRequest request, const ProgressSink& progress);

    // Whether a redirect with this status is followed for this method.
    static bool followsRedirect(const QByteArray& method, int status);
    static bool sameOrigin(const QUrl& a, const QUrl& b);
};

}  // namespace quillmora
