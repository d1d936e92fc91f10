/*
 * Turns a PostgreSQL URL into host, port, user, database and sslmode, and back into text for
 * display. parse checks in order the form, a password, the required parts and the query settings,
 * and stops at the first fault with a message for the person. Messages quote the typed text
 * through withoutPassword instead of the raw input.
 */
#include "station/postgres_location.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

bool fail(QString* error, const QString& text)
{
    // The error pointer may be null when the caller wants no text.
    if (error)
        *error = text;
    return false;
}

// The location as the person typed it, minus any password, for messages;
// also for text QUrl cannot read.
QString withoutPassword(const QString& text)
{
    static const QRegularExpression userAndPassword(QStringLiteral("(://[^:/@]*):[^/]*@"));
    return QString(text).replace(userAndPassword, QStringLiteral("\\1@"));
}

} // namespace

bool PostgresLocation::isPostgresLocation(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::optional<PostgresLocation> PostgresLocation::parse(const QString& text, QString* error)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString usage = QStringLiteral("postgresql://user@host:port/dbname");
    if (!url.isValid() || !isPostgresLocation(text.trimmed())) {
        fail(error, QStringLiteral("\"%1\" is not a records location of the form %2")
                        .arg(withoutPassword(text.trimmed()), usage));
        return std::nullopt;
    }
    if (!url.password().isEmpty()) {
        fail(error, QStringLiteral("the records location %1 carries a password; give the password in "
                                   "PGPASSWORD or a line of ~/.pgpass instead, never in the location")
                        .arg(withoutPassword(text.trimmed())));
        return std::nullopt;
    }
    PostgresLocation location;
    location.host = url.host();
    // 5432 is PostgreSQL's standard port, taken when the URL names none.
    location.port = url.port(5432);
    location.user = url.userName();
    // The path starts with a slash, so "/records" gives "records"; an empty path gives an empty
    // name, which is refused below. A second slash, as in "/a/b", is refused too.
    location.database = url.path().mid(1);
    if (location.host.isEmpty() || location.user.isEmpty() || location.database.isEmpty()
        || location.database.contains(QLatin1Char('/'))) {
        fail(error, QStringLiteral("the records location %1 needs a user, a host and a database: %2")
                        .arg(withoutPassword(text.trimmed()), usage));
        return std::nullopt;
    }
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != QLatin1String("sslmode")) {
            fail(error, QStringLiteral("the records location %1 has an unknown setting \"%2\" (only sslmode is taken)")
                            .arg(withoutPassword(text.trimmed()), key));
            return std::nullopt;
        }
        // The value is stored without a check here, and if sslmode is given twice the last one
        // wins.
        location.sslMode = value;
    }
    return location;
}

QString PostgresLocation::shown() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    if (!sslMode.isEmpty())
        url.setQuery(QStringLiteral("sslmode=") + sslMode);
    return url.toString();
}
