#pragma once

#include <QChar>

// ASCII digits only: other scripts' digits are no part of a number here.
inline bool isDecimalDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Value of one hexadecimal digit (either case), -1 for any other character.
inline int hexDigitValue(QChar c)
{
    if (isDecimalDigit(c))
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}
