/*
 * Takes single fields out of a reply frame by the places placeOf gives, as raw bytes, as a number
 * or as the window's text. Captions and the texts for an unconfigured module come from the
 * parameter rows; a field without a row falls through the loop to the line after it.
 */
#include "wire/reply_fields.h"

#include "wire/code_tables.h"
#include "wire/hex_text.h"
#include "wire/module_parameters.h"

QByteArray replyFieldBytes(const QByteArray& frame, ReplyField field)
{
    const ReplyFieldPlace place = placeOf(field);
    return frame.mid(place.offset, place.size);
}

int replyFieldValue(const QByteArray& frame, ReplyField field)
{
    const ReplyFieldPlace place = placeOf(field);
    int value = 0;
    for (int k = 0; k < place.size; ++k) {
        const qsizetype at = place.offset + k;
        // Bytes 01 2C give 1 * 256 + 44 = 300. A missing byte still shifts, so a frame cut after
        // the 01 gives 256.
        value = value << 8 | (at < frame.size() ? quint8(frame.at(at)) : 0);
    }
    return value;
}

QString replyFieldText(const QByteArray& frame, ReplyField field)
{
    // The window's meanings are those of the digits (a line rate code 1A
    // shows as "100Bps"), so the codec reads the field in its hex text.
    return decodeField(bytesToHex(frame), digitStartOf(field), digitCountOf(field));
}

QString replyFieldCaption(ReplyField field)
{
    for (const ModuleParameterRow& row : moduleParameterRows) {
        if (row.field == field)
            return QString::fromUtf8(row.caption);
    }
    return field == ReplyField::Hardware ? QStringLiteral("硬　件　号") : QStringLiteral("软件版本");
}

QString unconfiguredFieldText(const QByteArray& reply, ReplyField field)
{
    for (const ModuleParameterRow& row : moduleParameterRows) {
        if (row.field == field)
            return QString::fromUtf8(row.unconfiguredText);
    }
    return replyFieldText(reply, field);
}
