#include "link/module_probe.h"

#include "serial/line_timing.h"
#include "wire/module_frames.h"

namespace {

QString attemptResult(const ModuleLink::Answer& answer)
{
    if (answer.silent())
        return QStringLiteral("no_answer");
    switch (answer.verdict) {
    case ReplyVerdict::ReadReply: return QStringLiteral("reply");
    case ReplyVerdict::Unconfigured: return QStringLiteral("unconfigured");
    case ReplyVerdict::Incomplete: return QStringLiteral("incomplete");
    default: return QStringLiteral("not_a_reply");
    }
}

} // namespace

ProbeResult probeAt(ModuleLink& link, int rate)
{
    ProbeResult result;
    result.attempt.baud = rate;
    result.problem = link.setRate(rate);
    if (result.problem)
        return result;
    const ModuleLink::Answer answer = link.read();
    result.attempt.result = attemptResult(answer);
    result.attempt.ms = answer.elapsedMs;
    if (answer.verdict == ReplyVerdict::ReadReply || answer.verdict == ReplyVerdict::Unconfigured)
        result.reading = ModuleReading{answer.bytes.left(readReplySize), answer.verdict == ReplyVerdict::ReadReply, rate};
    return result;
}

bool ScanResult::brokenReply() const
{
    for (const ScanAttempt& attempt : attempts) {
        if (attempt.result == QLatin1String("incomplete"))
            return true;
    }
    return false;
}

ScanResult scanRates(ModuleLink& link)
{
    ScanResult scan;
    for (const int rate : scanOrder()) {
        ProbeResult probe = probeAt(link, rate);
        if (probe.problem) {
            scan.problem = probe.problem;
            return scan;
        }
        if (link.lost())
            return scan;
        scan.attempts.append(probe.attempt);
        if (probe.reading) {
            scan.reading = probe.reading;
            return scan;
        }
    }
    return scan;
}
