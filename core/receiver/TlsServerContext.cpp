#include "receiver/TlsServerContext.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

namespace quillmora {

std::shared_ptr<TlsServerContext> TlsServerContext::create(const QSslCertificate& certificate,
                                                           const QSslKey& key) {
    const QByteArray certificatePem = certificate.toPem();
    const QByteArray keyPem = key.toPem();
    BIO* certificateBio =
        BIO_new_mem_buf(certificatePem.constData(), static_cast<int>(certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(keyPem.constData(), static_cast<int>(keyPem.size()));
    X509* x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    EVP_PKEY* privateKey = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(certificateBio);
    BIO_free(keyBio);
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    const bool usable = x509 != nullptr && privateKey != nullptr && context != nullptr &&
                        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1 &&
                        SSL_CTX_use_certificate(context, x509) == 1 &&
                        SSL_CTX_use_PrivateKey(context, privateKey) == 1 &&
                        // No TLS 1.3 session tickets: a camera that only sends never reads them, and
                        // closing with them unread makes its kernel reset the connection, dropping the
                        // file's last bytes on the way.
                        SSL_CTX_set_num_tickets(context, 0) == 1;
    X509_free(x509);
    EVP_PKEY_free(privateKey);
    if (!usable) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return std::shared_ptr<TlsServerContext>(new TlsServerContext(context));
}

TlsServerContext::~TlsServerContext() {
    SSL_CTX_free(context_);
}

}  // namespace quillmora
