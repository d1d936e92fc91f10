#pragma once

#include "wire/reply_check.h"
#include "serial/port_map.h"
#include "serial/serial_line.h"

#include <QByteArray>
#include <functional>
#include <optional>

class TraceSink;

// One module on one port, one request at a time, on the caller's thread and
// without an event loop: each call sends its frame and waits, judging the
// bytes as they come, until the answer is whole, cannot be the answer, or
// cannot come any more (the frames' time on the line plus the module's
// response allowance, stretched while bytes keep coming). The port stays
// open from open() to the end; only its rate changes.
class ModuleLink {
public:
    struct Answer {
        ReplyVerdict verdict = ReplyVerdict::Incomplete;
        QByteArray bytes;      // everything received after the request
        qint64 elapsedMs = 0;
        bool silent() const { return bytes.isEmpty(); }
    };

    ModuleLink(TraceSink& trace, int allowanceMs);

    // portName: COM1..COM4 through the port map, or a device path; the line
    // is set up at once at the rate tried first. A failure names the port as
    // it was given.
    std::optional<CommFailure> open(const QString& portName, const PortMap& map, int firstRate);
    QString devicePath() const { return devicePath_; }
    // The port went away while in use; its description.
    std::optional<QString> lost() const { return line_.lost(); }

    // Sets the line to rate,n,8,1; a refusal is a port problem.
    std::optional<CommFailure> setRate(int rate);
    int rate() const { return rate_; }

    Answer read();
    Answer write(const QByteArray& request);

private:
    Answer exchange(int requestBytes, int answerBytes, const std::function<ReplyVerdict(const QByteArray&)>& judge,
                    const std::function<void()>& send);
    QString meaningOf(ReplyVerdict verdict, const QByteArray& received, int expected) const;

    TraceSink& trace_;
    int allowanceMs_;
    SerialLine line_;
    QString devicePath_;
    int sequence_ = 0; // of the last read request
    int rate_ = 0;
};
