#pragma once

#include "module_sim/module_fixture.h"
#include "wire/module_state.h"

#include <QString>

// The module file the station tests write into every unit: fixed frame
// length 64 bytes, line 200 Bps, serial 9600 Bps, 140.2 kHz, address 321.
// Written at path; false when it could not be.
bool writeStationModuleFile(const QString& path);
// What that file stands for, with the address given.
ModuleState stationFileState(quint16 address);

// count configured units (addresses 50000 on) placed 300 ms apart, answering
// at once. A lane paused while the records are away reads nothing: each unit
// waits on the bed for its write, and one never written (refused) is taken
// away after 30 reads, as an operator would.
QList<FixtureUnit> unitsWaitingForTheirWrite(int count);

// A new module as it comes from the factory: unconfigured, at 1200 Bps.
ModuleState newModule(quint8 hardwareNumber = 18, quint8 softwareVersion = 10);

// The addresses of a fixture's writes, in order.
QList<quint16> addressesOf(const QList<FixtureWrite>& writes);
// The addresses written into more than one module.
QList<quint16> writtenTwice(const QList<quint16>& addresses);
