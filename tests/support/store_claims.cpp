/*
 * Builds the attempts, address policies and schema statements that record store tests start from.
 * The values are fixed, so calls with equal arguments give equal inputs.
 */
#include "support/store_claims.h"

#include <QTimeZone>

StationRecord attempt(const QString& station, int lane)
{
    StationRecord record;
    // The fixed +08:00 offset makes this the same instant, 01:30:00.250 UTC, on every machine.
    record.time = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 0, 250), QTimeZone(8 * 3600));
    record.station = station;
    record.lane = lane;
    record.port = QStringLiteral("COM%1").arg(lane);
    // Device numbers run one below the lanes: lane 1 has COM1 and /dev/ttyUSB0.
    record.devicePath = QStringLiteral("/dev/ttyUSB%1").arg(lane - 1);
    record.adapterSerial = QStringLiteral("A10K3Z");
    record.baudRate = 9600;
    record.fileName = QStringLiteral("product-a.ini");
    record.fileHash = QStringLiteral("3fa2b1c0d9e8");
    return record;
}

AddressPolicy sequence(int start, int step)
{
    // The kind stays at AddressPolicy's default, and start must lie in 0 to 65535 to survive the
    // cast.
    AddressPolicy policy;
    policy.start = quint16(start);
    policy.step = step;
    return policy;
}

AddressPolicy perUnit()
{
    AddressPolicy policy;
    policy.kind = AddressPolicy::Kind::PerUnit;
    return policy;
}

AddressPolicy list(const QList<quint16>& addresses)
{
    AddressPolicy policy;
    policy.kind = AddressPolicy::Kind::List;
    policy.list = addresses;
    return policy;
}

QStringList versionFourUndone()
{
    // The version is set back last, so stopping halfway does not leave later tables in a store
    // already marked as 3.
    return {QStringLiteral("DROP INDEX attempts_station_seq"), QStringLiteral("ALTER TABLE attempts DROP COLUMN station_seq"),
            QStringLiteral("DROP TABLE leased_addresses"),     QStringLiteral("DROP TABLE address_leases"),
            QStringLiteral("DROP TABLE station_heartbeats"),   QStringLiteral("UPDATE schema_info SET version = 3")};
}
