#pragma once

#include "wire/module_state.h"

#include <QByteArray>
#include <QList>
#include <optional>

// One piece of what came in on the line, and what the module makes of it.
struct ModuleExchange {
    enum class Kind {
        ReadRequest,   // answered with the read reply
        WriteRequest,  // answered with the echo; the parameters follow once it is sent
        BadChecksum,   // a whole frame whose last byte is not the sum of the others
        UnknownForm,   // a read request header with bytes the module does not know
        WrongRate,     // a good frame sent at another rate than the module's
        Noise          // bytes before any frame header
    };
    Kind kind = Kind::Noise;
    QByteArray received;
    QByteArray reply;                           // empty: no answer
    std::optional<ModuleState> stateAfterReply; // taken over once the reply has gone out
};

// The module's receiver, free of timing and input/output: bytes go in, in
// chunks of any size, with the line rate they arrived at; what the module
// answers comes out. Frames are found by their headers, so bytes that are
// no frame are skipped and a broken frame costs only itself.
class ModuleResponder {
public:
    explicit ModuleResponder(const ModuleState& state = {});

    const ModuleState& state() const { return state_; }
    // The simulator calls this once a write echo has gone out.
    void setState(const ModuleState& state) { state_ = state; }

    QList<ModuleExchange> receive(const QByteArray& bytes, int lineBaudRate);

    // Bytes kept while waiting for the rest of a frame.
    int pendingByteCount() const { return int(buffer_.size()); }

private:
    qsizetype frameStart() const;
    int frameSize() const;
    ModuleExchange judgeFrame(int size) const;
    qsizetype nextHeaderAfterStart(int size) const;

    ModuleState state_;
    QByteArray buffer_;
    QByteArray atModuleRate_; // one flag per buffered byte
};
