#pragma once

#include <QByteArray>
#include <chrono>

namespace quillmora {

struct HttpClientOptions {
    // A silent network must fail the exchange instead of holding the one-at-a-time pipeline for ever.
    std::chrono::milliseconds connectTimeout{15'000};
    // Fewer than lowSpeedBytes per second for lowSpeedTime gives up the exchange.
    std::chrono::seconds lowSpeedTime{60};
    long lowSpeedBytes = 1;
    int maxRedirects = 5;
    std::chrono::seconds idleConnectionLifetime{3};
    qint64 maxResponseBytes = 16 * 1024 * 1024;
    QByteArray userAgent;
};

}  // namespace quillmora
