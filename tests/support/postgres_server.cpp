/*
 * Runs a private PostgreSQL server in a temporary folder for the length of a test. create()
 * initialises the data folder, picks a port, starts the server, then adds a role and a database;
 * stop() and start() can afterwards interrupt and resume the same server. The PostgreSQL programs
 * go through run(), which gives up root where needed, while SQL goes through execute() over the
 * local socket as superuser.
 */
#include "support/postgres_server.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Exit code of the child when it cannot give up root; run() turns it into a readable message.
constexpr int cannotBecomeUser = 125;

// Returns false so that callers can report and leave in one statement; a null error drops the
// text.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A TCP port on 127.0.0.1 nobody listens on now.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    // The port stays 0 from the initialisation, which makes the kernel choose a free one;
    // getsockname then tells which. A result of 0 means failure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Run by root, the server's files and processes belong to "nobody".
const passwd* serverUser()
{
    // Null both when not root and when root finds no such user; create() rejects the second case
    // before anything is run.
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
}

void giveToServerUser(const QString& path)
{
    if (const passwd* user = serverUser())
        ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid);
}

} // namespace

PostgresServer::PostgresServer()
{
    giveToServerUser(folder_.path());
}

PostgresServer::~PostgresServer()
{
    // Immediate mode skips the orderly shutdown, as the data is thrown away anyway. This runs
    // before the members are destroyed, so pg_ctl still finds the data folder.
    if (running_)
        stop(nullptr, true);
}

QString PostgresServer::binFolder()
{
    const QString chosen = qEnvironmentVariable("CARRIER_POSTGRES_BIN");
    return chosen.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : chosen;
}

bool PostgresServer::isInstalled()
{
    const QDir bin(binFolder());
    return QFile::exists(bin.filePath(QStringLiteral("initdb"))) && QFile::exists(bin.filePath(QStringLiteral("pg_ctl")))
        && QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

QString PostgresServer::dataFolder() const
{
    return QDir(folder_.path()).filePath(QStringLiteral("data"));
}

QString PostgresServer::socketFolder() const
{
    return QDir(folder_.path()).filePath(QStringLiteral("socket"));
}

QString PostgresServer::location(const QString& databaseName) const
{
    // Carries no password; clients can get it from PGPASSWORD, see usePostgresPassword().
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(role()).arg(port_).arg(databaseName);
}

QString PostgresServer::log() const
{
    QFile file(QDir(folder_.path()).filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Waited for in the event loop, not with waitForFinished: the simulated
// modules of a test live in this thread and must go on answering while
// pg_ctl stops or starts the server, as real modules would.
bool PostgresServer::finishesInEventLoop(QProcess& process, int timeoutMs)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // The state is checked before waiting, since a process that has already ended sends no further
    // signal. A failed start emits errorOccurred but not finished, hence both connections.
    while (process.state() != QProcess::NotRunning && deadline.isActive())
        loop.exec();
    return process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart;
}

bool PostgresServer::run(const QString& program, const QStringList& arguments, QString* error, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folder_.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // usePostgresPassword() may have set this in the test's own environment, which the child would
    // inherit.
    environment.remove(QStringLiteral("PGPASSWORD"));
    process.setProcessEnvironment(environment);
    if (const passwd* user = serverUser()) {
        // Plain copies for the modifier, which runs between fork and exec, where a user lookup
        // would not be safe.
        const uid_t uid = user->pw_uid;
        const gid_t gid = user->pw_gid;
        process.setChildProcessModifier([uid, gid] {
            // The user changes last: without root, the groups could no longer be changed.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(cannotBecomeUser);
        });
    }
    process.start(QDir(binFolder()).filePath(program), arguments);
    if (!finishesInEventLoop(process, timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return fail(error, QStringLiteral("%1 did not finish in time: %2").arg(program, QString::fromUtf8(process.readAll())));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(error, QStringLiteral("%1 failed (%2): %3\n%4")
                               .arg(program)
                               .arg(process.exitCode() == cannotBecomeUser ? QStringLiteral("could not become nobody")
                                                                           : QString::number(process.exitCode()))
                               .arg(QString::fromUtf8(process.readAll()), log()));
    return true;
}

bool PostgresServer::create(QString* error)
{
    if (!folder_.isValid())
        return fail(error, QStringLiteral("no temporary folder for the server"));
    if (::geteuid() == 0 && !serverUser())
        return fail(error, QStringLiteral("run by root, the server needs the user \"nobody\" to run as"));
    // The server does not create its socket folder, so it must exist and belong to the server's
    // user before the start.
    QDir().mkpath(socketFolder());
    giveToServerUser(socketFolder());
    // Local trust lets execute() sign in over the socket without a password, while TCP clients
    // must give the role's password.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), dataFolder(), QStringLiteral("-U"), QStringLiteral("postgres"),
              QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             error))
        return false;
    // Chosen once and kept, so location() stays the same when the server is stopped and started
    // again.
    port_ = freePort();
    if (port_ == 0)
        return fail(error, QStringLiteral("no free TCP port on 127.0.0.1"));
    // Each step needs the one before it: the role must exist before it can own the database.
    return start(error)
        && execute(QStringLiteral("postgres"),
                   {QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role(), password())}, error)
        && createDatabase(database(), error);
}

bool PostgresServer::start(QString* error)
{
    const QString options = QStringLiteral("-k %1 -p %2 -h 127.0.0.1 -c fsync=off -c lc_messages=C")
                                .arg(socketFolder())
                                .arg(port_);
    // With -w, pg_ctl returns only when the server accepts connections or its 60 seconds are over,
    // so SQL can follow at once.
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), dataFolder(), QStringLiteral("-l"), QDir(folder_.path()).filePath(QStringLiteral("server.log")),
              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
              QStringLiteral("start")},
             error))
        return false;
    running_ = true;
    return true;
}

bool PostgresServer::stop(QString* error, bool immediate)
{
    // Cleared before the outcome is known, so the destructor does not try again after a failed
    // stop.
    running_ = false;
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), dataFolder(), QStringLiteral("-m"),
                immediate ? QStringLiteral("immediate") : QStringLiteral("fast"), QStringLiteral("-w"),
                QStringLiteral("stop")},
               error);
}

bool PostgresServer::execute(const QString& databaseName, const QStringList& statements, QString* error)
{
    // Qt keeps connections by name for the whole process, and reusing a name would replace another
    // connection.
    const QString name = QStringLiteral("postgres-server-admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool done = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // libpq takes a host that starts with a slash as a socket folder; the port is part of the
        // socket's file name.
        db.setHostName(socketFolder());
        db.setPort(port_);
        db.setDatabaseName(databaseName);
        db.setUserName(QStringLiteral("postgres"));
        if (!db.open()) {
            done = fail(error, QStringLiteral("cannot sign in as the superuser: ") + db.lastError().text());
        } else {
            QSqlQuery query(db);
            // Statements run one by one outside a transaction, as CREATE DATABASE requires. Those
            // before a failing one keep their effect.
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    done = fail(error, statement + QStringLiteral(": ") + query.lastError().text());
                    break;
                }
            }
        }
        db.close();
    }
    // Only after the block above has destroyed db and query, because Qt warns about a connection
    // still in use.
    QSqlDatabase::removeDatabase(name);
    return done;
}

bool PostgresServer::createDatabase(const QString& name, QString* error)
{
    // The name goes in unquoted, so it must be a plain identifier, and PostgreSQL folds capitals
    // to lower case.
    return execute(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, role())}, error);
}

void usePostgresPassword(const QString& password)
{
    // libpq reads this when connecting, so it must be set before the connection opens; programs
    // started later inherit it.
    qputenv("PGPASSWORD", password.toUtf8());
}
