#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace quillmora::test {

// SHA-256 of a file's bytes, in hex; empty when it cannot be read.
inline QString sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace quillmora::test
