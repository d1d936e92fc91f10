#pragma once

#include <QRect>
#include <QtMath>

// Places and sizes of the window are given in twips; 15 twips make a pixel.
constexpr int twipsPerPixel = 15;

inline int twips(int value)
{
    return qRound(value / double(twipsPerPixel));
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
