/*
 * Keeps a text file open and adds one line for each write a fixture received; failures come back
 * as false with an error text.
 */
#include "module_sim/write_history_file.h"

bool WriteHistoryFile::open(const QString& path, QString* error)
{
    file_.setFileName(path);
    // Append keeps the lines of earlier runs.
    if (file_.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    *error = QStringLiteral("cannot open the write history %1: %2").arg(path, file_.errorString());
    return false;
}

bool WriteHistoryFile::append(const FixtureWrite& write, QString* error)
{
    const QByteArray line = lineOf(write);
    // A write may only reach QFile's buffer, so the flush has to succeed too before the line
    // counts as added.
    if (file_.write(line) == line.size() && file_.flush())
        return true;
    *error = QStringLiteral("cannot add to the write history %1: %2").arg(file_.fileName(), file_.errorString());
    return false;
}

QByteArray WriteHistoryFile::lineOf(const FixtureWrite& write)
{
    return QByteArray::number(write.atMs) + " unit=" + QByteArray::number(write.unit)
        + " address=" + QByteArray::number(write.address) + " frame=" + write.request.toHex().toUpper() + '\n';
}
