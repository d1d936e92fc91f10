#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Any file the programs write for a person (a report, a CSV export): whole
// or not at all, and a failure said with the system's reason.

// Writes bytes into the file at path. A regular file, new or old, is
// written into a new file beside it that then takes its name: a full disk, a
// file-size limit or any other failure leaves the old file (or none) and no
// part of the new one, and the write is checked at every step, not left to
// a buffer flushed unchecked at the end. An existing path that is neither a
// regular file nor a folder (a device such as /dev/full, a pipe), also
// through a symbolic link, is written directly and never replaced. False
// with the system's words in *reason when any part fails.
bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* reason);

// Writes all of bytes to the device, asking again for the rest of a part
// write (the system may take part of a write before it refuses the rest,
// and asking again brings its reason). False when the device refuses.
bool writeWhole(QIODevice& device, const QByteArray& bytes);
