#include "receiver/TlsIdentity.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <memory>

#include "common/PrivateFiles.h"

namespace quillmora {

namespace {

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

QByteArray pemOf(const std::function<int(BIO*)>& write) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) {
        return {};
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

std::optional<TlsIdentity> fromPem(const QByteArray& pem) {
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    QSslKey key(pem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    if (certificates.isEmpty() || key.isNull()) {
        return std::nullopt;
    }
    return TlsIdentity{certificates.first(), key};
}

}  // namespace

QString TlsIdentity::fingerprintOf(const QSslCertificate& certificate) {
    const QByteArray digest = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    for (qsizetype i = 0; i < digest.size(); i += 2) {
        pairs.append(QString::fromLatin1(digest.mid(i, 2)));
    }
    return pairs.join(QLatin1Char(':'));
}

std::optional<TlsIdentity> TlsIdentity::create() {
    Key key(EVP_EC_gen("P-256"));
    Certificate certificate(X509_new());
    if (!key || !certificate) {
        return std::nullopt;
    }
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) {
        return std::nullopt;
    }
    serial[0] &= 0x7f;  // a positive serial number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    ASN1_INTEGER* asn1 = BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    if (asn1 == nullptr) {
        return std::nullopt;
    }
    X509_set_version(certificate.get(), 2);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("QuillMora camera receiver"), -1, -1,
                               0);
    X509_set_issuer_name(certificate.get(), name);
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) {
        return std::nullopt;
    }
    const QByteArray pem =
        pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); }) + pemOf([&](BIO* bio) {
            return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });
    return fromPem(pem);
}

std::optional<TlsIdentity> TlsIdentity::loadOrCreate(const QString& path) {
    QFile stored(path);
    if (!PrivateFiles::isLink(path) && stored.open(QIODevice::ReadOnly)) {
        if (std::optional<TlsIdentity> identity = fromPem(stored.readAll())) {
            return identity;
        }
    }
    std::optional<TlsIdentity> identity = create();
    if (!identity) {
        return std::nullopt;
    }
    const QByteArray pem = identity->certificate.toPem() + identity->key.toPem();
    const int fd = PrivateFiles::openNoFollow(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd >= 0) {
        const bool written = ::write(fd, pem.constData(), static_cast<size_t>(pem.size())) == pem.size();
        ::close(fd);
        if (!written) {
            QFile::remove(path);
        }
    }
    return identity;
}

}  // namespace quillmora
