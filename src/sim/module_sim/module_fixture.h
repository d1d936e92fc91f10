#pragma once

#include "module_sim/module_simulator.h"
#include "wire/module_state.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// One module a fixture places on the line in its turn.
struct FixtureUnit {
    ModuleState state;
    FaultOptions faults;       // a hang-up drops the fixture's line for good
    int responseDelayMs = 20;
    bool garbageOnWrongRate = false;
    int placeAfterMs = 100;  // no module on the line for this long before it is placed
    // Taken away this long after it has answered a read that followed a
    // write request it received (taken over or not) ...
    int lingerMs = 100;
    // ... or once it has received this many read requests without any write
    // (a refused unit); 0: never by count. A unit written that never answers
    // a read again (a silent one) stays on the line.
    int readsWithoutWrite = 6;
};

// Every write request a simulated module received, in order.
struct FixtureWrite {
    int unit = 0;           // index into the fixture's units
    QByteArray request;     // the frame as received
    quint16 address = 0;    // the address it carried
    bool takenOver = false; // whether the module now holds its parameters
    qint64 atMs = 0;        // since the fixture started
};

// A test fixture on one serial line: modules placed and taken away over
// time, each with its own state and faults. While no module is placed the
// line stays open and nothing answers, as on a real fixture with the bed
// empty. Runs in the event loop of the thread that owns it.
class ModuleFixture : public QObject {
    Q_OBJECT
public:
    explicit ModuleFixture(QList<FixtureUnit> units, QObject* parent = nullptr);
    ~ModuleFixture() override;

    bool createPseudoTerminal(QString* error = nullptr);
    QString devicePath() const;

    // The unit on the line now, -1 when none.
    int currentUnit() const;
    bool finished() const; // every unit placed and taken away
    QList<FixtureWrite> writes() const;
    // The state each unit was taken away with (or holds now).
    QList<ModuleState> finalStates() const;

    // One line per unit placed, taken away or written; nothing without a sink.
    void setLogSink(std::function<void(const QString&)> sink) { logSink_ = std::move(sink); }

signals:
    void unitPlaced(int unit);
    void unitRemoved(int unit);
    void writeReceived(const FixtureWrite& write);
    // Every read or write request the unit on the line heard, and once it
    // has been dealt with: its answer has gone out (replySent) or was left
    // out. Emitted as it happens, for timing the line from outside.
    void requestHeard(int unit, ModuleExchange::Kind kind);
    void requestAnswered(int unit, ModuleExchange::Kind kind, bool replySent);
    void allUnitsDone();

private:
    void waitForNextUnit();
    void placeNextUnit();
    void takeAwayCurrentUnit();
    void recordRequest(const ModuleExchange& request);
    void followRequestDone(ModuleExchange::Kind kind, bool replySent);
    void markWriteTakenOver();
    void log(const QString& text) const;

    QList<FixtureUnit> units_;
    QList<ModuleState> finalStates_;
    QList<FixtureWrite> writes_;
    ModuleSimulator simulator_;
    QTimer placeTimer_;
    QTimer lingerTimer_;
    QElapsedTimer clock_;
    int current_ = -1;
    int next_ = 0;
    int currentWrite_ = -1; // the current unit's latest write in writes_
    int readsWithoutWrite_ = 0;
    std::function<void(const QString&)> logSink_;
};
