#include "text/number_reading.h"

#include "text/hex_digit.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Hex digits from `pos` on, up to the first other character; overflows to inf.
double readHexDigits(const QString& text, qsizetype pos)
{
    double value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = hexDigitValue(text.at(pos));
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

// Decimal digits with an optional point from `pos` on. The prefix is handed
// to a correctly rounded conversion so that "202.9" equals the literal 202.9.
double readDecimalDigits(const QString& text, qsizetype pos)
{
    std::string integral;
    std::string fraction;
    bool afterPoint = false;
    for (; pos < text.size(); ++pos) {
        const QChar c = text.at(pos);
        if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (isDecimalDigit(c)) {
            (afterPoint ? fraction : integral) += char(c.unicode());
        } else {
            break;
        }
    }
    const std::string number = (integral.empty() ? "0" : integral) + "." + fraction + "0";
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too many integral digits for a double; a long fraction alone only underflows.
        const bool hasWholePart = integral.find_first_not_of('0') != std::string::npos;
        return hasWholePart ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

} // namespace

double readNumber(const QString& text)
{
    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text.at(pos)))
        ++pos;
    if (text.mid(pos, 2).compare(u"&H", Qt::CaseInsensitive) == 0)
        return readHexDigits(text, pos + 2);

    bool negative = false;
    if (pos < text.size() && (text.at(pos) == u'+' || text.at(pos) == u'-')) {
        negative = text.at(pos) == u'-';
        ++pos;
    }
    const double value = readDecimalDigits(text, pos);
    // No "-0": a negative sign on zero reads as plain zero.
    return negative && value != 0 ? -value : value;
}

qint64 roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double below it converts safely.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();

    const double lower = std::floor(value);
    const double fraction = value - lower; // exact for doubles
    double rounded = lower;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0))
        rounded = lower + 1;
    return static_cast<qint64>(rounded);
}
