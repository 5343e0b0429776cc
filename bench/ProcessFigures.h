#pragma once

#include <QFile>
#include <QString>

// What the benchmarks read from the kernel about this process and the machine.
namespace quillmora::bench {

// Resident memory of this process.
inline long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

// Memory this process wrote to and shares with no one (smaps_rollup): its own heap and stacks, not the
// clean pages of shared libraries that the resident size counts too.
inline long privateDirtyKiB() {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    rollup.open(QIODevice::ReadOnly);
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Private_Dirty:")) {
            return line.mid(14).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

// The 1, 5 and 15 minute load averages, printed beside every figure.
inline QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

}  // namespace quillmora::bench
