/*
 * Looks up a field's place in the reply's hex text and returns it decoded or raw.
 */
#include "protocol/reply_fields.h"

#include "codec/code_tables.h"

QString replyFieldText(const QString& replyHex, ReplyField field)
{
    const ReplyFieldPlace place = placeOf(field);
    return decodeField(replyHex, place.start, place.digits);
}

QString replyFieldDigits(const QString& replyHex, ReplyField field)
{
    const ReplyFieldPlace place = placeOf(field);
    // Places count from 1, mid() from 0: start 5 reads from index 4.
    return replyHex.mid(place.start - 1, place.digits);
}
