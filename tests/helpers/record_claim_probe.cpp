// Takes addresses from a records file as a station lane does: each unit's
// address is claimed (the attempt inserted Started), then the attempt is
// finished as a pass. Tests run several at once on one file, and kill it in
// the middle of its work.
//
//   record_claim_probe <records file> <station> <units, 0: without end>
//
// Prints "open" once the store is open, "taken <address> <id>" after each
// claim is committed and "finished <id>" after each finish is; ends 0 after
// the units, 1 with the store's message on stderr.
#include "records/record_store.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int fail(const QString& message)
{
    std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4)
        return fail(QStringLiteral("usage: record_claim_probe <records file> <station> <units, 0: without end>"));
    const QString station = arguments.at(2);
    const int units = arguments.at(3).toInt();

    std::unique_ptr<RecordStore> store = createRecordStore(arguments.at(1), QStringLiteral("probe"));
    QString error;
    if (!store->open(&error))
        return fail(error);
    say(QStringLiteral("open"));

    AddressPolicy policy; // 1, 2, 3, ...
    for (int unit = 0; units == 0 || unit < units; ++unit) {
        StationRecord record;
        record.time = QDateTime::currentDateTime();
        record.station = station;
        record.lane = 1;
        record.port = QStringLiteral("COM1");
        record.fileName = QStringLiteral("probe.ini");
        record.fileHash = QStringLiteral("0123456789ab");
        const AddressClaim claim = store->claimAddress(record, policy, std::nullopt);
        if (claim.outcome != AddressClaim::Outcome::Taken)
            return fail(QStringLiteral("claim %1: %2").arg(int(claim.outcome)).arg(claim.error));
        say(QStringLiteral("taken %1 %2").arg(claim.address).arg(claim.recordId));

        record.id = claim.recordId;
        record.address = claim.address;
        ModuleState back;
        back[ModuleParameter::Address] = claim.address;
        record.readBack = back;
        record.hardwareNumber = back.hardwareNumber;
        record.softwareVersion = back.softwareVersion;
        record.result = StationRecord::Result::Pass;
        record.durationMs = unit;
        if (!store->finishRecord(record, &error))
            return fail(error);
        say(QStringLiteral("finished %1").arg(claim.recordId));
    }
    return 0;
}
