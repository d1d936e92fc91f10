/*
 * Builds trace text from frame bytes, either as spaced hex or as each parameter row's name
 * followed by its decoded value.
 */
#include "wire/frame_text.h"

#include "wire/hex_text.h"
#include "wire/module_parameters.h"
#include "wire/reply_fields.h"

#include <QStringList>

namespace {

QString fieldText(const QByteArray& frame, ReplyField field)
{
    const QString text = replyFieldText(frame, field);
    // An empty text is how the decoding reports a code it does not know.
    return text.isEmpty() ? QLatin1Char('?') + bytesToHex(replyFieldBytes(frame, field)) : text;
}

} // namespace

QString spacedHex(const QByteArray& bytes)
{
    // addspace leaves a blank after the last pair.
    return addspace(bytesToHex(bytes)).trimmed();
}

QString describeParameters(const QByteArray& frame)
{
    QStringList parts;
    for (const ModuleParameterRow& row : moduleParameterRows)
        parts.append(QLatin1String(row.traceName) + QLatin1Char(' ') + fieldText(frame, row.field));
    return parts.join(QStringLiteral(", "));
}
