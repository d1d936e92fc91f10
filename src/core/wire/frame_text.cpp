#include "wire/frame_text.h"

#include "wire/hex_text.h"
#include "wire/reply_fields.h"

#include <QStringList>

namespace {

// Names of the parameters, in the order of the frame.
constexpr struct {
    ReplyField field;
    const char* name;
} parameterNames[] = {
    {ReplyField::Type, "type"},           {ReplyField::Length, "length"},       {ReplyField::LineBaud, "line"},
    {ReplyField::SerialBaud, "serial"},   {ReplyField::Frequency, "frequency"}, {ReplyField::Address, "address"},
};

QString fieldText(const QByteArray& frame, ReplyField field)
{
    const QString text = replyFieldText(frame, field);
    return text.isEmpty() ? QLatin1Char('?') + bytesToHex(replyFieldBytes(frame, field)) : text;
}

} // namespace

QString spacedHex(const QByteArray& bytes)
{
    return addspace(bytesToHex(bytes)).trimmed();
}

QString describeParameters(const QByteArray& frame)
{
    QStringList parts;
    for (const auto& parameter : parameterNames)
        parts.append(QLatin1String(parameter.name) + QLatin1Char(' ') + fieldText(frame, parameter.field));
    return parts.join(QStringLiteral(", "));
}
