#pragma once

#include "module_sim/module_responder.h"
#include "wire/module_state.h"
#include "module_sim/precise_alarm.h"
#include "module_sim/reply_faults.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

class ModuleLine;
class QSocketNotifier;

struct SimulatorOptions {
    int responseDelayMs = 20;        // from the end of a request to the first byte of the answer
    bool garbageOnWrongRate = false; // answer frames sent at another rate with a few garbage bytes
    FaultOptions faults;
    QString statePath;               // empty: the state is not kept
};

// A module on a serial line: it answers the requests arriving on the line
// with its replies, paced like a real line (10 bits a byte at the module's
// serial rate), shows the faults it is told to, and keeps its state file up
// to date. Runs in the event loop of the thread that owns it.
class ModuleSimulator : public QObject {
    Q_OBJECT
public:
    explicit ModuleSimulator(const ModuleState& state, const SimulatorOptions& options = {},
                             QObject* parent = nullptr);
    ~ModuleSimulator() override;

    // Either of these, once: a new pseudo-terminal whose devicePath() the
    // program opens, or an existing serial device.
    bool createPseudoTerminal(QString* error = nullptr);
    bool attachDevice(const QString& path, QString* error = nullptr);

    QString devicePath() const;
    bool isLineOpen() const;

    ModuleState state() const { return responder_.state(); }
    // As if the module had been written: the state file follows.
    void takeOverState(const ModuleState& state);

    // Faults shown from the next request on; their counts start afresh.
    void setFaults(const FaultOptions& faults);
    void setResponseDelayMs(int ms) { options_.responseDelayMs = ms; }
    void setGarbageOnWrongRate(bool garbage) { options_.garbageOnWrongRate = garbage; }

    // While absent, as with no module on the line: whatever arrives is
    // thrown away and nothing answers. Going absent cuts off a reply on its
    // way out and forgets a request half received.
    void setAbsent(bool absent);

    // One line per frame in and out; nothing is logged without a sink.
    void setLogSink(std::function<void(const QString&)> sink) { logSink_ = std::move(sink); }

    // Drops the line, as the hang-up fault does.
    void hangUp();

    // Time one byte takes on the line: 10 bits at the given rate.
    static double byteTimeMs(int baudRate);

signals:
    void stateChanged(const ModuleState& state);
    void lineClosed();
    // Each read or write request heard, before it is answered.
    void requestReceived(const ModuleExchange& request);
    // Once a read or write request is dealt with: its reply has gone out
    // (replySent) or was left out.
    void requestDone(ModuleExchange::Kind kind, bool replySent);

private:
    struct Transmission {
        QByteArray bytes;
        QList<qint64> dueUs; // when each byte has gone out
        int sent = 0;
        qint64 doneUs = 0;
        std::optional<ModuleState> stateAfter;
        bool hangUpAfter = false;
        QString logText;
        std::optional<ModuleExchange::Kind> answering; // the request this answers
    };

    bool startOn(std::unique_ptr<ModuleLine> line);
    void readLine();
    void handle(const ModuleExchange& exchange, int lineBaudRate);
    void answer(const ModuleExchange& request);
    void schedule(Transmission transmission);
    void pump();
    void finish(const Transmission& transmission);
    void hangUpWhenDelivered(qint64 earliestUs, qint64 latestUs);
    void closeLine(const QString& reason);
    void log(const QString& direction, const QByteArray& bytes, const QString& meaning);
    QString replyMeaning(const ModuleExchange& request) const;
    qint64 nowUs() const;

    ModuleResponder responder_;
    ReplyFaults faults_;
    SimulatorOptions options_;
    std::unique_ptr<ModuleLine> line_;
    QSocketNotifier* notifier_ = nullptr;
    PreciseAlarm pacer_;
    QElapsedTimer clock_;
    std::deque<Transmission> queue_;
    bool hangingUp_ = false;
    bool absent_ = false;
    std::function<void(const QString&)> logSink_;
};
