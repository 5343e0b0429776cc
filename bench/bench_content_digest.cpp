// The content digest per GiB against reading the same file: the floor reads it through the descriptor
// in 1 MiB blocks, as the digest does; SHA-256 (QCryptographicHash) is the library option beside it.
// The file is read once first, so every contender reads from the page cache; two rounds, alternating.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "ProcessFigures.h"
#include "common/ContentDigest.h"
#include "common/OpenedFile.h"

using namespace quillmora;

namespace {

constexpr qint64 kFileBytes = 1024LL * 1024 * 1024;
constexpr qint64 kBlock = 1024 * 1024;

qint64 readAll(const OpenedFile& file, QCryptographicHash* hash) {
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 total = 0;
    for (qint64 offset = 0; offset < file.identity().sizeBytes; offset += kBlock) {
        const qint64 got = file.readAt(block.data(), kBlock, offset);
        if (got <= 0) {
            break;
        }
        if (hash) {
            hash->addData(QByteArrayView(block.constData(), got));
        }
        total += got;
    }
    return total;
}

template <typename Work>
double millis(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo-burst.bin"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            return 1;
        }
        QByteArray block(kBlock, Qt::Uninitialized);
        for (qint64 i = 0; i < kBlock; ++i) {
            block[i] = static_cast<char>((i * 2654435761U) >> 13);
        }
        for (qint64 written = 0; written < kFileBytes; written += kBlock) {
            block[0] = static_cast<char>(written >> 20);
            out.write(block);
        }
    }
    int error = 0;
    const std::shared_ptr<OpenedFile> file = OpenedFile::open(QFile::encodeName(path), &error);
    if (!file) {
        return 1;
    }
    readAll(*file, nullptr);  // into the page cache
    std::printf("content digest of a 1 GiB file from the page cache (load %s)\n",
                qPrintable(bench::loadAverage()));
    for (int round = 1; round <= 2; ++round) {
        const double floor = millis([&] { readAll(*file, nullptr); });
        const double digest = millis([&] { ContentDigest::ofFile(file); });
        const double sha = millis([&] {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            readAll(*file, &hash);
            hash.result();
        });
        std::printf(
            "round %d: read only %.0f ms | read + XXH3-128 %.0f ms (%.2fx, %.0f ms of hashing) | "
            "read + SHA-256 %.0f ms (%.2fx)\n",
            round, floor, digest, digest / floor, digest - floor, sha, sha / floor);
    }
    return 0;
}
