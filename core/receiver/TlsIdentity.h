#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <optional>

namespace quillmora {

// The receiver's own certificate for FTPS: made once (a P-256 key, self-signed, ten years), kept in a
// file only its user can read, and shown by its SHA-256 fingerprint so the camera can be told to trust it.
struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;

    // "AB:CD:…", as cameras show it.
    QString fingerprint() const { return fingerprintOf(certificate); }
    static QString fingerprintOf(const QSslCertificate& certificate);

    // The one in `path`, or a new one written there; nothing when neither works. Blocking.
    static std::optional<TlsIdentity> loadOrCreate(const QString& path);
    static std::optional<TlsIdentity> create();
};

}  // namespace quillmora
