// A station that keeps a journal, reduced to its records: a forwarder on its
// own thread and one lane claiming leased addresses from the journal and
// finishing each unit as a pass, as fast as it can. Tests kill it at any
// moment, with the shared store up or away, and start it again.
//
//   journal_station_probe <journal file> <station> <shared location> <lease size> <units, 0: without end>
//
// Prints "taken <address> <seq>" after each claim is committed to the
// journal, "finished <seq>" after each finish is, "paused <reason code>"
// once per stretch the lane cannot claim, and, once the units are done and
// the backlog forwarded, "drained"; then stops cleanly (unclaimed addresses
// given back) and ends 0; 1 with the message on stderr.
#include "records/journal_forwarder.h"
#include "records/journaled_record_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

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
    if (arguments.size() != 6)
        return fail(QStringLiteral("usage: journal_station_probe <journal file> <station> <shared location>"
                                   " <lease size> <units, 0: without end>"));
    const QString journalPath = arguments.at(1);
    const QString station = arguments.at(2);
    const QString shared = arguments.at(3);
    const int leaseSize = arguments.at(4).toInt();
    const int units = arguments.at(5).toInt();
    const AddressPolicy policy; // 1, 2, 3, ...

    ForwarderSettings settings;
    settings.journalPath = journalPath;
    settings.station = station;
    settings.sharedLocation = shared;
    settings.policy = policy;
    settings.leaseSize = leaseSize;
    settings.lowWater = qMax(1, leaseSize / 2);
    JournalForwarder forwarder(settings);
    forwarder.start();

    JournaledRecordStore store(journalPath, station, shared, leaseSize, QStringLiteral("lane-1"));
    QString error;
    if (!store.open(&error))
        return fail(error);
    QList<quint16> interrupted;
    if (store.closeInterrupted(station, &error, &interrupted) < 0)
        return fail(error);
    say(QStringLiteral("open"));

    bool paused = false;
    for (int unit = 0; units == 0 || unit < units;) {
        StationRecord record;
        record.time = QDateTime::currentDateTime();
        record.station = station;
        record.lane = 1;
        record.port = QStringLiteral("COM1");
        record.fileName = QStringLiteral("probe.ini");
        record.fileHash = QStringLiteral("0123456789ab");
        const AddressClaim claim = store.claimAddress(record, policy, std::nullopt);
        if (claim.outcome == AddressClaim::Outcome::LeaseExhausted
            || claim.outcome == AddressClaim::Outcome::Unavailable) {
            if (!paused)
                say(QStringLiteral("paused %1").arg(claim.outcome == AddressClaim::Outcome::LeaseExhausted
                                                        ? reasonCode(StationReason::LeaseExhausted)
                                                        : reasonCode(StationReason::RecordsUnavailable)));
            paused = true;
            QThread::msleep(50);
            continue;
        }
        if (claim.outcome != AddressClaim::Outcome::Taken)
            return fail(QStringLiteral("claim %1: %2").arg(int(claim.outcome)).arg(claim.error));
        paused = false;
        record.id = claim.recordId;
        record.address = claim.address;
        say(QStringLiteral("taken %1 %2").arg(claim.address).arg(claim.recordId));
        record.result = StationRecord::Result::Pass;
        record.durationMs = 20;
        if (!store.finishRecord(record, &error))
            return fail(error);
        say(QStringLiteral("finished %1").arg(record.id));
        ++unit;
        QThread::msleep(5);
    }
    while (forwarder.status().backlog > 0 || !forwarder.status().sharedReachable)
        QThread::msleep(50);
    say(QStringLiteral("drained"));
    forwarder.stop();
    forwarder.wait();
    return 0;
}
