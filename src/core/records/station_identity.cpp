/*
 * Reserves a station name on a record store and keeps it reserved while the returned hold object
 * lives. holdStationIdentity picks the way by the location: an SQLite file gets a lock file
 * through holdOnFile, a PostgreSQL location an advisory lock through holdOnServer, on a connection
 * of its own. Both ask for the lock without waiting for its holder; when refused, they look up who
 * holds the name, put that in the message and return null. Release is left to the destructors, so
 * the caller must keep the hold for the whole run.
 */
#include "records/station_identity.h"

#include "records/postgres_location.h"
#include "records/record_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUrl>
#include <QtEndian>
#include <atomic>

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("StationIdentity", text);
}

// holder: who holds the name, where known ("host, pid 123, carrier-cli").
QString nameInUseText(const QString& station, const QString& records, const QString& holder)
{
    const QString text =
        holder.isEmpty()
            ? translated(QT_TRANSLATE_NOOP("StationIdentity", "工位名“%1”正被另一个运行中的工位使用（记录 %2）：同一份记录上同时运行的两个工位不能同名，请给这个工位另起一个工位名"))
            : translated(QT_TRANSLATE_NOOP("StationIdentity", "工位名“%1”正被另一个运行中的工位使用（记录 %2，%3）：同一份记录上同时运行的两个工位不能同名，请给这个工位另起一个工位名"));
    // The multi-argument arg fills its markers in one pass, so a station named "A%2" keeps its
    // name instead of having the records text put into it.
    return holder.isEmpty() ? text.arg(station, records) : text.arg(station, records, holder);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

class LockFileHold : public StationIdentityHold {
public:
    explicit LockFileHold(const QString& path) : lock_(path) {}
    QLockFile& lock() { return lock_; }

private:
    QLockFile lock_;
};

std::unique_ptr<StationIdentityHold> holdOnFile(const QString& databasePath, const QString& station, QString* error)
{
    const QString path = stationLockFilePath(databasePath, station);
    auto hold = std::make_unique<LockFileHold>(path);
    // Never stale by age: only a holder that is gone frees the name.
    hold->lock().setStaleLockTime(0);
    if (hold->lock().tryLock(0)) {
        // Every operator account of the station PC writes the records file:
        // each must be able to take over a lock a dead run of another left.
        const QFileInfo database(databasePath);
        // While the records file does not exist yet, the lock file keeps the permissions it was
        // created with.
        if (database.exists())
            QFile::setPermissions(path, database.permissions());
        return hold;
    }
    const QString records = shownRecordsLocation(databasePath);
    // LockFailedError means someone else has the lock; other errors mean the file could not be
    // made, hence the advice about the folder. If the holder's details cannot be read, holder
    // stays empty and the shorter text is shown.
    if (hold->lock().error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString program;
        QString holder;
        if (hold->lock().getLockInfo(&pid, &host, &program))
            holder = QStringLiteral("%1, pid %2, %3").arg(host).arg(pid).arg(program);
        setError(error, nameInUseText(station, records, holder));
    } else {
        setError(error, translated(QT_TRANSLATE_NOOP("StationIdentity", "无法创建工位名的锁文件 %1：请检查记录文件所在文件夹的写权限"))
                            .arg(QDir::toNativeSeparators(path)));
    }
    return nullptr;
}

// The server's session lock of a station name: 64 bits of a hash of it.
qint64 stationLockKey(const QString& station)
{
    // The fixed prefix sets these keys apart from advisory locks taken for other purposes.
    // Stations must agree on the prefix, the hash and the byte order: two that computed different
    // keys could hold one name together. The first 8 of the digest's 32 bytes make the key, which
    // may be negative.
    const QByteArray digest = QCryptographicHash::hash("carrier station name\n" + station.toUtf8(),
                                                       QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
}

class SessionLockHold : public StationIdentityHold {
public:
    explicit SessionLockHold(QString connectionName) : connectionName_(std::move(connectionName)) {}
    ~SessionLockHold() override
    {
        {
            // The inner block drops this handle before removeDatabase, which expects no
            // QSqlDatabase copy or query of the connection to be left.
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            // Closing the session frees its locks.
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }

private:
    QString connectionName_;
};

std::unique_ptr<StationIdentityHold> holdOnServer(const QString& location, const QString& station, QString* error)
{
    QString problem;
    const std::optional<PostgresLocation> server = PostgresLocation::parse(location, &problem);
    if (!server) {
        setError(error, problem);
        return nullptr;
    }
    // Each hold needs its own connection name: addDatabase with a name in use replaces that
    // connection, and the lock of its session would go with it.
    static std::atomic<int> holds{0};
    const QString connectionName = QStringLiteral("station-identity-%1").arg(++holds);
    // Made before the connection and declared before db and query, so on each failing return it is
    // destroyed after them and removes the connection.
    auto hold = std::make_unique<SessionLockHold>(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(server->host);
    db.setPort(server->port);
    db.setDatabaseName(server->database);
    db.setUserName(server->user);
    // Named (program:pid@host) so that a station refused the name can say
    // who holds it; a connection option's value holds no blank.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._:@-]"));
    // Dropping the unsafe characters also keeps a semicolon from starting another connection
    // option: "My App:42@pc 1" becomes "MyApp:42@pc1". What is left is ASCII, so 60 characters fit
    // the 63 bytes PostgreSQL keeps of a name by default.
    const QString holderName = QStringLiteral("%1:%2@%3")
                                   .arg(QCoreApplication::applicationName())
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QSysInfo::machineHostName())
                                   .remove(unsafe)
                                   .left(60);
    // On this side a silent server is given up after about 5 + 3 x 2 = 11 seconds of an idle
    // connection.
    QString options = QStringLiteral("connect_timeout=5;keepalives_idle=5;keepalives_interval=2;keepalives_count=3;"
                                     "application_name=")
        + holderName;
    if (!server->sslMode.isEmpty())
        options += QStringLiteral(";sslmode=") + server->sslMode;
    db.setConnectOptions(options);
    const QString records = server->shown();
    if (!db.open()) {
        setError(error, translated(QT_TRANSLATE_NOOP("StationIdentity", "无法连接记录服务器以登记工位名（%1）：%2"))
                            .arg(records, db.lastError().text().trimmed().section(QLatin1Char('\n'), 0, 0)));
        return nullptr;
    }
    // The server's own probes below take about 10 + 3 x 5 = 25 seconds. Their results are ignored,
    // so a refused setting does not cost the station its name.
    QSqlQuery query(db);
    // The server notices a PC switched off within half a minute and ends its
    // session, which frees the name (on a TCP connection; settings the
    // server refuses leave its own).
    for (const char* setting : {"SET tcp_keepalives_idle = 10", "SET tcp_keepalives_interval = 5",
                                "SET tcp_keepalives_count = 3"})
        query.exec(QString::fromLatin1(setting));
    const qint64 key = stationLockKey(station);
    if (!query.exec(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(key)) || !query.next()) {
        setError(error, translated(QT_TRANSLATE_NOOP("StationIdentity", "无法连接记录服务器以登记工位名（%1）：%2"))
                            .arg(records, query.lastError().text().trimmed().section(QLatin1Char('\n'), 0, 0)));
        return nullptr;
    }
    // Qt keeps the open connection registered under its name after db goes out of scope; the hold
    // needs just that name to close it later.
    if (query.value(0).toBool())
        return hold;
    // The session holding it, as far as this user may see it.
    QString holder;
    // pg_locks shows a 64-bit key as two unsigned halves, the high one in classid and the low one
    // in objid, with objsubid 1. Key 0x0000000200000005 is looked up as 2 and 5; the unsigned copy
    // keeps a negative key's sign out of the shift.
    const quint64 bits = quint64(key);
    if (query.exec(QStringLiteral("SELECT a.application_name, coalesce(host(a.client_addr), '') FROM pg_locks l"
                                  " JOIN pg_stat_activity a ON a.pid = l.pid"
                                  " WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1"
                                  " AND l.classid = %1 AND l.objid = %2")
                       .arg(bits >> 32)
                       .arg(bits & 0xffffffffu))
        && query.next()) {
        holder = query.value(0).toString();
        const QString address = query.value(1).toString();
        if (!address.isEmpty())
            holder += (holder.isEmpty() ? QString() : QStringLiteral(", ")) + address;
    }
    setError(error, nameInUseText(station, records, holder));
    return nullptr;
}

} // namespace

QString stationLockFilePath(const QString& databasePath, const QString& station)
{
    // Stations must arrive at the same path to exclude each other, so a relative database path is
    // made absolute first. Encoding keeps the name within one file name: station "A/1" on
    // /data/r.db gives /data/r.db.station-A%2F1.lock.
    const QString database = QFileInfo(databasePath).absoluteFilePath();
    return database + QStringLiteral(".station-")
        + QString::fromLatin1(QUrl::toPercentEncoding(station)) + QStringLiteral(".lock");
}

std::unique_ptr<StationIdentityHold> holdStationIdentity(const QString& location, const QString& station,
                                                         QString* error)
{
    if (isPostgresLocation(location))
        return holdOnServer(location, station, error);
    return holdOnFile(location.isEmpty() ? defaultRecordsPath() : location, station, error);
}
