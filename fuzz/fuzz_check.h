#pragma once

#include <QDebug>
#include <QString>

#include <cstdlib>

// A broken invariant ends the run the way a crash does, so libFuzzer keeps
// the input that caused it.
#define FUZZ_CHECK(condition, detail)                                                   \
    do {                                                                                \
        if (!(condition)) {                                                             \
            qCritical().noquote() << "Invariant failed:" << #condition << "--" << (detail); \
            std::abort();                                                               \
        }                                                                               \
    } while (false)

// Text for a failure message: visible control characters and code points.
inline QString shown(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return u'"' + out + u'"';
}
