#include "wire/reply_fields.h"

#include "wire/code_tables.h"

QString replyFieldText(const QString& replyHex, ReplyField field)
{
    const ReplyFieldPlace place = placeOf(field);
    return decodeField(replyHex, place.start, place.digits);
}

QString replyFieldDigits(const QString& replyHex, ReplyField field)
{
    const ReplyFieldPlace place = placeOf(field);
    return replyHex.mid(place.start - 1, place.digits);
}

QString replyFieldCaption(ReplyField field)
{
    switch (field) {
    case ReplyField::Type: return QStringLiteral("传输类型");
    case ReplyField::Length: return QStringLiteral("类型长度");
    case ReplyField::LineBaud: return QStringLiteral("线上波特率");
    case ReplyField::SerialBaud: return QStringLiteral("串口波特率");
    case ReplyField::Frequency: return QStringLiteral("频　　点");
    case ReplyField::Address: return QStringLiteral("模块地址");
    case ReplyField::Hardware: return QStringLiteral("硬　件　号");
    case ReplyField::Software: return QStringLiteral("软件版本");
    }
    return QString();
}

QString unconfiguredFieldText(const QString& replyHex, ReplyField field)
{
    switch (field) {
    case ReplyField::Type: return QStringLiteral("定帧");
    case ReplyField::Length: return QStringLiteral("32字节");
    case ReplyField::LineBaud: return QStringLiteral("300BPS");
    case ReplyField::SerialBaud: return QStringLiteral("1200BPS");
    case ReplyField::Frequency:
    case ReplyField::Address: return QString();
    case ReplyField::Hardware:
    case ReplyField::Software: return replyFieldText(replyHex, field);
    }
    return QString();
}
