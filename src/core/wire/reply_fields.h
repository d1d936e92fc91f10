#pragma once

#include <QByteArray>
#include <QString>

// The fields of a read reply (and, up to the address, of a write request and
// its echo), where each sits in the frame. Every reader and writer of a
// frame takes the places from here.
enum class ReplyField { Type, Length, LineBaud, SerialBaud, Frequency, Address, Hardware, Software };

struct ReplyFieldPlace {
    ReplyField field;
    int offset; // of its first byte, from 0
    int size;   // in bytes, the high byte first
};

// In the order of the frame.
constexpr ReplyFieldPlace replyFieldPlaces[] = {
    {ReplyField::Type, 4, 1},       {ReplyField::Length, 5, 1},    {ReplyField::LineBaud, 6, 1},
    {ReplyField::SerialBaud, 7, 1}, {ReplyField::Frequency, 8, 1}, {ReplyField::Address, 9, 2},
    {ReplyField::Hardware, 31, 1},  {ReplyField::Software, 32, 1},
};

constexpr ReplyFieldPlace placeOf(ReplyField field)
{
    for (const ReplyFieldPlace& place : replyFieldPlaces) {
        if (place.field == field)
            return place;
    }
    return replyFieldPlaces[0];
}

// Where the field's digits begin in the frame's hex text (from 1, as the
// window's codec counts), and how many there are.
constexpr int digitStartOf(ReplyField field)
{
    return 2 * placeOf(field).offset + 1;
}

constexpr int digitCountOf(ReplyField field)
{
    return 2 * placeOf(field).size;
}

// The field's bytes as they stand in the frame; fewer or none where the
// frame ends earlier.
QByteArray replyFieldBytes(const QByteArray& frame, ReplyField field);

// The field's bytes as a number, high byte first; a byte the frame lacks counts 0.
int replyFieldValue(const QByteArray& frame, ReplyField field);

// The field's text as the window shows it ("定帧", "300Bps", "1", ...).
QString replyFieldText(const QByteArray& frame, ReplyField field);

// The field's name as the frame "当前配置" shows it ("传输类型", "频　　点", ...).
QString replyFieldCaption(ReplyField field);

// What "当前配置" shows for an unconfigured module: the defaults the module
// runs on, nothing for frequency and address, and the hardware number and
// software version from the reply.
QString unconfiguredFieldText(const QByteArray& reply, ReplyField field);
