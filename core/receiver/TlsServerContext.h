#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <memory>

struct ssl_ctx_st;

namespace quillmora {

// OpenSSL's server context for the data connections, made once from the receiver's identity (their
// TLS runs on OpenSSL directly: the camera's close_notify must be answered, which QSslSocket does not).
class TlsServerContext {
public:
    // Null when the identity cannot be used.
    static std::shared_ptr<TlsServerContext> create(const QSslCertificate& certificate, const QSslKey& key);
    ~TlsServerContext();

    ssl_ctx_st* handle() const { return context_; }

private:
    explicit TlsServerContext(ssl_ctx_st* context) : context_(context) {}
    ssl_ctx_st* context_;
};

}  // namespace quillmora
