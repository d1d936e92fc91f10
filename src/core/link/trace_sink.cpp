/*
 * Writes frames and notes as time-stamped lines while tracing is on; the public calls differ in
 * their direction mark and share line().
 */
#include "link/trace_sink.h"

#include "wire/frame_text.h"

#include <QTime>

void TraceSink::sent(const QByteArray& bytes, const QString& meaning) const
{
    line("->", spacedHex(bytes) + QStringLiteral("  ") + meaning);
}

void TraceSink::received(const QByteArray& bytes, const QString& meaning) const
{
    line("<-", spacedHex(bytes) + QStringLiteral("  ") + meaning);
}

void TraceSink::note(const QString& text) const
{
    line("--", text);
}

void TraceSink::line(const char* direction, const QString& text) const
{
    if (!enabled_)
        return;
    const QString stamp = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    std::fprintf(stream_, "%s %s %s\n", qPrintable(stamp), direction, text.toUtf8().constData());
    // Flushed after each line, so the trace is complete up to the last frame even if the program
    // ends abruptly.
    std::fflush(stream_);
}
