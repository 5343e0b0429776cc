#pragma once

#include <QByteArray>
#include <chrono>
#include <memory>

namespace quillmora {

class HttpSharedCache;
class SendRateBudget;

struct HttpClientOptions {
    // A silent network must fail the exchange instead of holding the one-at-a-time pipeline for ever.
    std::chrono::milliseconds connectTimeout{15'000};
    // Fewer than lowSpeedBytes per second for lowSpeedTime gives up the exchange; a server that
    // trickles a byte now and then does not keep it alive.
    std::chrono::seconds lowSpeedTime{60};
    long lowSpeedBytes = 1024;
    // The whole of a request without a file body (events, upload URL), answer included.
    std::chrono::milliseconds exchangeDeadline{60'000};
    // From the last byte of a PUT body to the end of the answer.
    std::chrono::milliseconds answerDeadline{60'000};
    // Bodies from this size on ask "Expect: 100-continue", so that a server can refuse an expired URL
    // before hundreds of megabytes go; smaller ones go at once: the round trip would cost each photo
    // more than resending one ever does (the URL was asked for just before).
    qint64 expectContinueFromBytes = 64 * 1024 * 1024;
    // How long such a PUT waits for "100 Continue" before sending its body anyway.
    std::chrono::milliseconds expectContinueWait{250};
    // Caps the upload speed of file bodies (shared venue networks), all transfers that share it together;
    // no cap when null.
    std::shared_ptr<SendRateBudget> sendBudget;
    int maxRedirects = 5;
    std::chrono::seconds idleConnectionLifetime{3};
    qint64 maxResponseBytes = 16 * 1024 * 1024;
    QByteArray userAgent;
    // Connections, TLS sessions and DNS answers shared with other clients; a cache of its own when null.
    std::shared_ptr<HttpSharedCache> sharedCache;
};

}  // namespace quillmora
