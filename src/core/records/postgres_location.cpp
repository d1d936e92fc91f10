#include "records/postgres_location.h"

#include "system/operating_system.h"
#include "records/record_store.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The location as the person typed it, minus any password, for messages;
// also for text QUrl cannot read.
QString withoutPassword(const QString& text)
{
    // The match runs to the last @ before the next slash, so a password that holds an @ goes
    // whole: ://ann:p@w@db/rec becomes ://ann@db/rec.
    static const QRegularExpression userAndPassword(QStringLiteral("(://[^:/@]*):[^/]*@"));
    static const QRegularExpression passwordSetting(QStringLiteral("([?&]password=)[^&]*"),
                                                    QRegularExpression::CaseInsensitiveOption);
    return QString(text).replace(userAndPassword, QStringLiteral("\\1@")).replace(passwordSetting, QStringLiteral("\\1..."));
}

} // namespace

std::optional<PostgresLocation> PostgresLocation::parse(const QString& text, QString* error)
{
    const QString typed = text.trimmed();
    const QString shownAsTyped = withoutPassword(typed);
    const QUrl url(typed, QUrl::StrictMode);
    const QString usage = QStringLiteral("postgresql://user@host:port/dbname");
    if (!url.isValid() || !isPostgresLocation(typed)) {
        fail(error, QCoreApplication::translate("RecordStore", "“%1”不是 %2 形式的记录位置")
                        .arg(shownAsTyped, usage));
        return std::nullopt;
    }
    const QUrlQuery query(url);
    if (!url.password().isEmpty() || query.hasQueryItem(QStringLiteral("password"))) {
        fail(error, QCoreApplication::translate("RecordStore", "记录位置 %1 含有密码：请把密码放在 PGPASSWORD 或 %2 的一行中，不要写在位置里")
                        .arg(shownAsTyped, postgresPasswordFile()));
        return std::nullopt;
    }
    PostgresLocation location;
    location.host = url.host();
    location.port = url.port(5432);
    location.user = url.userName();
    // The path /records gives records; an empty path gives an empty name and /a/b gives a/b, both
    // refused next.
    location.database = url.path().mid(1);
    if (location.host.isEmpty() || location.user.isEmpty() || location.database.isEmpty()
        || location.database.contains(QLatin1Char('/'))) {
        fail(error, QCoreApplication::translate("RecordStore", "记录位置 %1 需要用户、主机和数据库：%2")
                        .arg(shownAsTyped, usage));
        return std::nullopt;
    }
    // Names are compared by case, so SSLMODE is refused as unknown; with sslmode given twice the
    // last value holds.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != QLatin1String("sslmode")) {
            fail(error, QCoreApplication::translate("RecordStore", "记录位置 %1 含有未知的设置“%2”（只接受 sslmode）")
                            .arg(shownAsTyped, key));
            return std::nullopt;
        }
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
    // Written even when the typed location left it out, so messages name 5432 too.
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    if (!sslMode.isEmpty())
        url.setQuery(QStringLiteral("sslmode=") + sslMode);
    return url.toString();
}
