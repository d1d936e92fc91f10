#pragma once

#include <QString>

// The fields of a read reply (and, up to the address, of a write request and
// its echo), where each sits in the frame's hex text. Every reader of a
// reply takes the places from here.
enum class ReplyField { Type, Length, LineBaud, SerialBaud, Frequency, Address, Hardware, Software };

struct ReplyFieldPlace {
    ReplyField field;
    int start;  // 1-based digit position in the hex text
    int digits; // 2 per byte
};

// In the order of the frame.
constexpr ReplyFieldPlace replyFieldPlaces[] = {
    {ReplyField::Type, 9, 2},      {ReplyField::Length, 11, 2},    {ReplyField::LineBaud, 13, 2},
    {ReplyField::SerialBaud, 15, 2}, {ReplyField::Frequency, 17, 2}, {ReplyField::Address, 19, 4},
    {ReplyField::Hardware, 63, 2}, {ReplyField::Software, 65, 2},
};

constexpr ReplyFieldPlace placeOf(ReplyField field)
{
    for (const ReplyFieldPlace& place : replyFieldPlaces) {
        if (place.field == field)
            return place;
    }
    return replyFieldPlaces[0];
}

// The field's text as the window shows it ("定帧", "300Bps", "1", ...).
QString replyFieldText(const QString& replyHex, ReplyField field);

// The field's hex digits as they stand in the frame.
QString replyFieldDigits(const QString& replyHex, ReplyField field);

// The field's name as the frame "当前配置" shows it ("传输类型", "频　　点", ...).
QString replyFieldCaption(ReplyField field);

// What "当前配置" shows for an unconfigured module (its reply in hex): the
// defaults the module runs on, nothing for frequency and address, and the
// hardware number and software version from the reply.
QString unconfiguredFieldText(const QString& replyHex, ReplyField field);
