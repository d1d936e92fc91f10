/*
 * Searches Linux's own status text for this process for the line with its resident memory.
 */
#include "support/resident_memory.h"

#include <QByteArray>
#include <QFile>

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For "VmRSS:   5120 kB", mid(6) drops the label and the first word left is 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
