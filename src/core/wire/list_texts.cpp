/*
 * Generates the list texts from fixed ranges and the parameter tables, except for the frequencies,
 * which are written out because their units differ in case.
 */
#include "wire/list_texts.h"

#include "wire/parameter_tables.h"

QStringList lineBaudListTexts()
{
    QStringList texts;
    // encodeLineBaud relies on whole hundreds, since it drops the last two digits along with the
    // unit.
    for (int hundreds = 1; hundreds <= 6; ++hundreds)
        texts << QStringLiteral("%1Bps").arg(hundreds * 100);
    return texts;
}

QStringList serialBaudListTexts()
{
    QStringList texts;
    for (const int rate : parameterTables::serialBaudRates)
        texts << QStringLiteral("%1Bps").arg(rate);
    return texts;
}

QStringList frequencyListTexts()
{
    // As the list has always shown them, units and all.
    return {QStringLiteral("202.9KHz"), QStringLiteral("170.0KHz"), QStringLiteral("140.2KHz"),
            QStringLiteral("113.2KHz"), QStringLiteral("88.5kHz"),  QStringLiteral("65.8kHz")};
}

QStringList byteLengthListTexts()
{
    QStringList texts;
    for (int bytes = 1; bytes <= 32; ++bytes)
        texts << QStringLiteral("%1个字节").arg(bytes);
    return texts;
}

QStringList frameLengthListTexts()
{
    QStringList texts;
    // Stops at listedFrameLengths, not at the table's end; encodeFrameLength searches the same
    // entries.
    for (int i = 0; i < parameterTables::listedFrameLengths; ++i)
        texts << QStringLiteral("%1个字节").arg(parameterTables::frameLengths[size_t(i)]);
    return texts;
}
