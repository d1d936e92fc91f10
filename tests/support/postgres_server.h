#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// A PostgreSQL 15 server of the test's own, from Debian's packages, in a
// temporary folder: a private socket folder and a free TCP port on
// 127.0.0.1, password (scram) sign-in for a test role over TCP. initdb and
// pg_ctl refuse root, so run by root the server runs as "nobody". Stopped
// and removed with the object; it can be stopped and started again meanwhile.
class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Where initdb and pg_ctl are: CARRIER_POSTGRES_BIN, else Debian's folder.
    static QString binFolder();
    static bool isInstalled();

    // initdb, start, and the test role with a database of its own.
    bool create(QString* error);
    bool start(QString* error);
    // immediate: as if the server died (no checkpoint); else a fast shutdown.
    bool stop(QString* error, bool immediate = false);
    bool isRunning() const { return running_; }

    int port() const { return port_; }
    static QString role() { return QStringLiteral("station"); }
    static QString password() { return QStringLiteral("line-7-secret"); }
    static QString database() { return QStringLiteral("records"); }
    // postgresql://station@127.0.0.1:<port>/<database>
    QString location(const QString& databaseName = database()) const;

    // Runs statements as the superuser, through the socket folder.
    bool execute(const QString& databaseName, const QStringList& statements, QString* error);
    bool createDatabase(const QString& name, QString* error);
    // The server's log so far, for a failure's message.
    QString log() const;

private:
    bool run(const QString& program, const QStringList& arguments, QString* error, int timeoutMs = 60000);
    static bool finishesInEventLoop(QProcess& process, int timeoutMs);
    QString dataFolder() const;
    QString socketFolder() const;

    QTemporaryDir folder_;
    int port_ = 0;
    bool running_ = false;
};

// PGPASSWORD for the stores this test process opens.
void usePostgresPassword(const QString& password);

// First thing in a test that needs the server: skips when PostgreSQL is not
// installed (fails instead when CARRIER_REQUIRE_POSTGRES is set, as in CI),
// else creates and starts it or fails with why.
#define START_POSTGRES_SERVER(server)                                                                  \
    do {                                                                                             \
        if (!PostgresServer::isInstalled()) {                                                        \
            if (qEnvironmentVariableIsSet("CARRIER_REQUIRE_POSTGRES"))                               \
                QFAIL(qPrintable(QStringLiteral("PostgreSQL 15 is required but not installed in ")   \
                                 + PostgresServer::binFolder()));                                    \
            QSKIP("PostgreSQL 15 (initdb, pg_ctl) is not installed: apt-get install postgresql-15"); \
        }                                                                                            \
        QString startError_;                                                                         \
        QVERIFY2((server).create(&startError_), qPrintable(startError_));                            \
    } while (false)
