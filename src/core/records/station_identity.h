#pragma once

#include <QString>
#include <memory>

// A station name held on a record store by a live run. The attempts a run
// leaves Started are closed as interrupted by the next start of the same
// station name; two live runs under one name on one store would close each
// other's. So a run holds its name for as long as it runs: on an SQLite file
// with a lock file beside it (never a descriptor of ours on the database
// file), on PostgreSQL with a session lock of the server. A process that
// dies, even killed, frees its name: the system drops its lock file's lock,
// the server ends its session.
class StationIdentityHold {
public:
    virtual ~StationIdentityHold() = default;
};

// Holds station on the records at location (as a station setup names them,
// empty: the default SQLite file) until the hold is destroyed; nothing, with
// a message naming the holder where it is known, when another live run holds
// the name or the hold cannot be made.
std::unique_ptr<StationIdentityHold> holdStationIdentity(const QString& location, const QString& station,
                                                         QString* error);

// The lock file that holds station on the SQLite file at databasePath.
QString stationLockFilePath(const QString& databasePath, const QString& station);
