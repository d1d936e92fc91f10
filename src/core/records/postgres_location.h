#pragma once

#include <QString>
#include <optional>

// A shared records database named as postgresql://user@host:port/dbname.
// The password never travels in it: libpq takes it from PGPASSWORD or its
// password file (postgresPasswordFile()), so the location may be shown and logged as it is.
struct PostgresLocation {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString sslMode; // empty: libpq's default

    // Nothing, with the reason in error, when the text is not such a
    // location or carries a password.
    static std::optional<PostgresLocation> parse(const QString& text, QString* error);

    // postgresql://user@host:port/dbname, for messages.
    QString shown() const;
};
