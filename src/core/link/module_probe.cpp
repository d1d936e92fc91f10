/*
 * Asks a module for its parameters at one serial rate, or at one rate after another, and sorts
 * what comes back. scanRates() runs probeAt() for each rate, which sets the line before it reads
 * and keeps the bytes only of a whole reply. A scan returns at its first reading, so the link is
 * then still at the rate that worked.
 */
#include "link/module_probe.h"

#include "serial/line_timing.h"
#include "wire/module_frames.h"

namespace {

ProbeOutcome outcomeOf(const ModuleLink::Answer& answer)
{
    // Tested before the verdict: an empty answer may carry Incomplete, the default, and would pass
    // for a broken reply.
    if (answer.silent())
        return ProbeOutcome::NoAnswer;
    switch (answer.verdict) {
    case ReplyVerdict::ReadReply: return ProbeOutcome::Reply;
    case ReplyVerdict::Unconfigured: return ProbeOutcome::Unconfigured;
    case ReplyVerdict::Incomplete: return ProbeOutcome::Incomplete;
    default: return ProbeOutcome::NotAReply;
    }
}

} // namespace

QString probeOutcomeKey(ProbeOutcome outcome)
{
    switch (outcome) {
    case ProbeOutcome::Reply: return QStringLiteral("reply");
    case ProbeOutcome::Unconfigured: return QStringLiteral("unconfigured");
    case ProbeOutcome::NoAnswer: return QStringLiteral("no_answer");
    case ProbeOutcome::NotAReply: return QStringLiteral("not_a_reply");
    case ProbeOutcome::Incomplete: return QStringLiteral("incomplete");
    }
    return QString();
}

ProbeResult probeAt(ModuleLink& link, int rate)
{
    ProbeResult result;
    result.attempt.baud = rate;
    // On a refusal the attempt keeps its default NoAnswer although nothing was sent, so look at
    // problem first.
    result.problem = link.setRate(rate);
    if (result.problem)
        return result;
    const ModuleLink::Answer answer = link.read();
    result.attempt.outcome = outcomeOf(answer);
    result.attempt.ms = answer.elapsedMs;
    if (answer.verdict == ReplyVerdict::ReadReply || answer.verdict == ReplyVerdict::Unconfigured)
        result.reading = ModuleReading{answer.bytes.left(readReplySize), answer.verdict == ReplyVerdict::ReadReply, rate};
    return result;
}

bool ScanResult::brokenReply() const
{
    // NotAReply does not count here, unlike in ScanAttempt::broken().
    for (const ScanAttempt& attempt : attempts) {
        if (attempt.outcome == ProbeOutcome::Incomplete)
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
        // A lost port leaves problem empty and this attempt unlisted; the caller learns of it from
        // link.lost().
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
