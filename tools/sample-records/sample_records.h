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

// Writes the rows into a new SQLite records file, or into a PostgreSQL
// records database emptied first (postgresql://…), its schema made by the
// store itself, in one transaction through prepared inserts. False with the reason.
bool writeSampleRecords(const QString& location, const SampleRecordsPlan& plan, QString* error);
