#pragma once

#include <QHostAddress>
#include <QMetaType>
#include <QString>

namespace quillmora {

// Why the receiver turned a camera (or whoever knocked) away.
enum class ReceiverRefusal {
    None,
    WrongPassword,       // unknown user or wrong password (the two are not told apart)
    Anonymous,           // "anonymous" / "ftp" logins are never taken
    LockedOut,           // too many wrong passwords from the address
    TooManyConnections,  // the receiver's or the address's connection limit
    TlsRequired,         // a login or transfer without encryption while encryption is required
    TlsFailed,           // the TLS handshake did not complete
    OutsideFolder,       // a path that leaves the camera's folder, a link, a refused name
    ActiveAddress,       // PORT/EPRT to another address than the camera's own
    PassiveBlocked,      // the camera never opened the passive data connection (a firewall)
    FileTooLarge,
    NoSpace,
    Idle,  // closed after the idle time
};

// One thing a camera did, for the activity log and the live lines.
struct ReceiverEvent {
    enum class Kind { Connected, LoggedIn, Refused, Received, TransferBroken, Disconnected };

    Kind kind = Kind::Connected;
    QString user;
    QHostAddress peer;
    // Received / broken: the file's path below the watch folder.
    QString path;
    qint64 bytes = 0;
    ReceiverRefusal refusal = ReceiverRefusal::None;
    // The receiver's own test login: not a camera.
    bool probe = false;

    static ReceiverEvent about(Kind kind, const QHostAddress& peer,
                               ReceiverRefusal refusal = ReceiverRefusal::None) {
        ReceiverEvent event;
        event.kind = kind;
        event.peer = peer;
        event.refusal = refusal;
        return event;
    }
};

}  // namespace quillmora

Q_DECLARE_METATYPE(quillmora::ReceiverEvent)
