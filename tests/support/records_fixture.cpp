/*
 * Builds a fixed list of twelve station records around a four-hour range and inserts them into a
 * store in list order. at() places clock times on one day, row() fills in the fields that follow
 * from a few arguments, and records() spells out the cases. Rows lie on both edges of the range,
 * so a query that treats either end wrongly gives other figures.
 */
#include "support/records_fixture.h"

namespace RecordsFixture {

QDateTime at(int hour, int minute, int second, int ms)
{
    // With no zone given, QDateTime takes this as local time, so the clock hours are the same on
    // every machine though the instants differ.
    return QDateTime(QDate(2026, 6, 10), QTime(hour, minute, second, ms));
}

QDateTime rangeFrom()
{
    return at(8, 0);
}

QDateTime rangeTo()
{
    return at(12, 0);
}

namespace {

StationRecord row(const QDateTime& time, const char* station, int lane, StationRecord::Result result,
                  StationReason reason = StationReason::None, std::optional<quint16> address = std::nullopt,
                  const char* file = "product-a.ini")
{
    StationRecord r;
    r.time = time;
    r.station = QString::fromLatin1(station);
    r.lane = lane;
    r.port = QStringLiteral("COM%1").arg(lane);
    r.baudRate = 9600;
    r.address = address;
    r.fileName = QString::fromLatin1(file);
    // The hash follows the file name, so rows of one file agree on it; a name other than
    // product-a.ini gets the second hash.
    r.fileHash = r.fileName == QLatin1String("product-a.ini") ? QStringLiteral("9f86d081884c") : QStringLiteral("5d41402abc4b");
    r.result = result;
    r.reason = reason;
    r.reasonText = reason == StationReason::None ? QString() : reasonCode(reason);
    r.durationMs = 1000;
    ModuleState back;
    // A row without an address keeps that field empty but still reads back 7.
    back[ModuleParameter::Address] = address.value_or(7);
    back.hardwareNumber = reason == StationReason::HardwareRefused ? 19 : 18;
    r.readBack = back;
    return r;
}

} // namespace

QList<StationRecord> records()
{
    using R = StationRecord::Result;
    using S = StationReason;
    // Another zone's offset for the same instant as 10:30 local: counted in hour 10.
    const QDateTime halfPastTen = at(10, 30).toOffsetFromUtc(8 * 3600 + 1800);
    // Ten of the twelve rows lie in the range: the first is one millisecond early and the last
    // falls on the excluded end. The offset of halfPastTen is 8 * 3600 + 1800 = 30600 seconds, or
    // +08:30.
    return {
        row(at(7, 59, 59, 999), "line-a", 1, R::Pass, S::None, 100), // before the range
        row(at(8, 0), "line-a", 1, R::Pass, S::None, 101),
        row(at(8, 15), "line-a", 2, R::Pass, S::None, 102),
        row(at(8, 59, 59, 999), "line-a", 1, R::Fail, S::NoAnswer, 103),
        row(at(9, 0), "line-a", 2, R::Fail, S::HardwareRefused), // held address 7 when read
        row(at(9, 30), "line-a", 1, R::Started, S::None, 104),   // under way
        row(at(9, 45), "line-b", 1, R::Pass, S::None, 105, "product-b.ini"),
        row(halfPastTen, "line-b", 2, R::Pass, S::None, 106, "product-b.ini"),
        row(at(11, 5), "line-b", 2, R::Fail, S::NoAnswer, 107, "product-b.ini"),
        row(at(11, 10), "line-a", 1, R::Fail, S::WrongEcho, 108),
        row(at(11, 59, 59), "line-a", 2, R::Pass, S::None, 109),
        row(at(12, 0), "line-a", 1, R::Pass, S::None, 110), // the range's end: outside
    };
}

bool insertInto(RecordStore& store, QString* error)
{
    for (const StationRecord& record : records()) {
        // An id of 0 means the insert failed; rows inserted before it are not removed here.
        if (store.insertRecord(record, error) == 0)
            return false;
    }
    return true;
}

} // namespace RecordsFixture
