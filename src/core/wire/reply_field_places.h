#pragma once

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
