#include "cli_output.h"

#include <QJsonDocument>
#include <QJsonObject>

void printTo(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int reportFailure(ExitCode code, const QString& message, bool json)
{
    if (json) {
        QJsonObject o;
        o[QStringLiteral("event")] = QStringLiteral("error");
        o[QStringLiteral("exit_code")] = int(code);
        o[QStringLiteral("error")] = message;
        printTo(stdout, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    } else {
        printTo(stderr, (QStringLiteral("carrier-cli: ") + message + QLatin1Char('\n')).toUtf8());
    }
    return int(code);
}

QString printableText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
        if (!control)
            shown += c;
        else if (u <= 0xFF)
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            shown += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return shown;
}
