#pragma once

#include "link/module_link.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A module's answer to a read request, whole: its header and 34 bytes.
struct ModuleReading {
    QByteArray reply; // 34 bytes
    bool configured = true;
    int baud = 0;     // the serial baud rate it came at
};

// What came back to one read request.
enum class ProbeOutcome {
    Reply,        // a configured module's whole reply
    Unconfigured, // an unconfigured module's whole reply
    NoAnswer,     // nothing at all
    NotAReply,    // bytes that cannot begin a reply
    Incomplete,   // the beginning of a reply that never came whole
};
// The outcome as scripts and the trace name it: "reply", "no_answer", ...
QString probeOutcomeKey(ProbeOutcome outcome);

// One rate of the scan and what came back at it.
struct ScanAttempt {
    int baud = 0;
    ProbeOutcome outcome = ProbeOutcome::NoAnswer;
    qint64 ms = 0;

    bool silent() const { return outcome == ProbeOutcome::NoAnswer; }
    // Something answered, but not with a whole reply.
    bool broken() const { return outcome == ProbeOutcome::Incomplete || outcome == ProbeOutcome::NotAReply; }
};

// One read request at a rate: what came back, and the reading when it was a
// whole reply; problem when the line could not be set to the rate.
struct ProbeResult {
    ScanAttempt attempt;
    std::optional<ModuleReading> reading;
    std::optional<CommFailure> problem;
};
ProbeResult probeAt(ModuleLink& link, int rate);

// The module's rates in scan order (1200, 9600, 4800, 2400 Bps), each only as
// long as a reply can take, until one gives a reading. Stops early on a port
// problem or a lost port.
struct ScanResult {
    std::optional<ModuleReading> reading;
    QList<ScanAttempt> attempts;
    std::optional<CommFailure> problem;
    // Something began a reply at some rate, but it never came whole.
    bool brokenReply() const;
};
ScanResult scanRates(ModuleLink& link);
