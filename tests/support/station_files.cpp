/*
 * Supplies station tests with a module file, the module state that matches it, simulated units to
 * write into, and helpers that examine the writes made. The texts in writeStationModuleFile and
 * the codes in stationFileState are set separately, so a change to one needs the same change in
 * the other.
 */
#include "support/station_files.h"

#include "wire/module_file.h"
#include "ini/profile_store.h"

#include <QSet>

bool writeStationModuleFile(const QString& path)
{
    const ModuleFileTexts texts{QStringLiteral("0"), QStringLiteral("64个字节"),
                                {QStringLiteral("200Bps"), QStringLiteral("9600Bps"), QStringLiteral("140.2KHz"),
                                 QStringLiteral("321")}};
    return writeProfileEntries(moduleFileEntries(texts), path);
}

ModuleState stationFileState(quint16 address)
{
    ModuleState state;
    state[ModuleParameter::Type] = 0x02;
    state[ModuleParameter::Length] = 0x02;
    state[ModuleParameter::LineBaud] = 0x02;
    state[ModuleParameter::SerialBaud] = 0x04;
    state[ModuleParameter::Frequency] = 0x03;
    state[ModuleParameter::Address] = address;
    return state;
}

ModuleState newModule(quint8 hardwareNumber, quint8 softwareVersion)
{
    ModuleState state;
    // Parameters not set here keep the defaults of ModuleState.
    state[ModuleParameter::SerialBaud] = 0x01;
    state.configured = false;
    state.hardwareNumber = hardwareNumber;
    state.softwareVersion = softwareVersion;
    return state;
}

QList<FixtureUnit> unitsWaitingForTheirWrite(int count)
{
    QList<FixtureUnit> units;
    for (int i = 0; i < count; ++i) {
        FixtureUnit unit;
        // Addresses must fit 16 bits: from 50000 there is room for 15536 units before the cast
        // wraps to 0.
        unit.state = stationFileState(quint16(50000 + i));
        // Differs from the 0x03 of stationFileState, so a unit still waiting can be told from one
        // that holds the file's settings.
        unit.state[ModuleParameter::Frequency] = 0x01;
        unit.responseDelayMs = 0;
        unit.placeAfterMs = 300;
        unit.lingerMs = 30;
        unit.readsWithoutWrite = 30;
        units.append(unit);
    }
    return units;
}

QList<quint16> addressesOf(const QList<FixtureWrite>& writes)
{
    QList<quint16> addresses;
    for (const FixtureWrite& write : writes)
        addresses << write.address;
    return addresses;
}

QList<quint16> writtenTwice(const QList<quint16>& addresses)
{
    QSet<quint16> seen;
    QList<quint16> twice;
    for (const quint16 address : addresses) {
        // The first sighting is only remembered and each later one is appended, so 5, 5, 5 gives
        // 5, 5.
        if (seen.contains(address))
            twice << address;
        seen.insert(address);
    }
    return twice;
}
