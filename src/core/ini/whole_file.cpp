#include "ini/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool writeWhole(QIODevice& device, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    auto failed = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // A device or a pipe is written as it is: QSaveFile would put a regular
    // file in its place (where the user may write the device's folder).
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeWhole(device, bytes))
            return failed(device.errorString());
        device.close();
        if (device.error() != QFileDevice::NoError)
            return failed(device.errorString());
        return true;
    }
    // Unbuffered, so that every write reaches the system and its refusal
    // shows here: QSaveFile's commit flushes a buffer without noticing a
    // failure, and a cut file would take the old one's place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString());
    if (writeWhole(file, bytes) && file.commit())
        return true;
    const QString why = file.errorString();
    file.cancelWriting();
    return failed(why);
}
