#pragma once

#include <QString>
#include <QStringList>

namespace quillmora {

// The built-in receiver cameras send to. Off until the user turns it on and picks an address.
struct CameraReceiverSettings {
    bool enabled = false;
    int port = 2121;
    // The address listened on; nothing is listened on until one is chosen.
    QString address;
    // The cameras' user names; each one's password is in the keychain.
    QStringList users;
    int passiveFirst = 50000;
    int passiveLast = 50099;
    // Off: encryption is offered, and cameras that cannot do it still send.
    bool encryptionRequired = false;
    // Each camera's files go into a folder of its user name below the watch folder.
    bool folderPerCamera = false;

    bool operator==(const CameraReceiverSettings&) const = default;
};

}  // namespace quillmora
