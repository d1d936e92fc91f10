/*
 * Writes bytes to a C stream with an immediate flush, and reports a failure either as one JSON
 * line on standard output or as prefixed text on standard error.
 */
#include "cli_output.h"

#include <QJsonDocument>
#include <QJsonObject>

bool printTo(FILE* stream, const QByteArray& bytes)
{
    const bool whole = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    // The flush stands first so that it runs even after a short write.
    return std::fflush(stream) == 0 && whole;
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
