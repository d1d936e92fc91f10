#pragma once

#include <QDateTime>
#include <QString>

// A store that looks like a line's: several stations with their lanes, two
// product files, a yield in the nineties and a few failure reasons, one lane
// worse than the others; the units spread over working hours up to `end`.
struct SampleRecordsPlan {
    qint64 rows = 5000;
    int days = 2;
    QDateTime end = QDateTime::currentDateTime();
    quint32 seed = 27;
};

// Writes the rows into a new SQLite records file (made by the store itself),
// in one transaction through one prepared insert. False with the reason.
bool writeSampleRecords(const QString& path, const SampleRecordsPlan& plan, QString* error);
