/*
 * Chooses the seed for a random test, from the environment if set there, prints it, and starts a
 * generator from it.
 */
#include "support/test_seed.h"

#include <QString>

namespace {

const char seedVariable[] = "CARRIER_TEST_SEED";

} // namespace

quint32 testSeed(quint32 fixedSeed)
{
    quint32 seed = fixedSeed;
    if (qEnvironmentVariableIsSet(seedVariable)) {
        const QString text = qEnvironmentVariable(seedVariable);
        bool ok = false;
        // Base 0 accepts C prefixes too, so 0x10 means 16 and 010 means 8.
        seed = text.toUInt(&ok, 0);
        // A mistyped seed would silently run other cases than meant.
        if (!ok)
            qFatal("%s=%s is not a seed (a number from 0 to 4294967295)", seedVariable, qPrintable(text));
    }
    qInfo("seed %u (%s=%u repeats this run)", seed, seedVariable, seed);
    return seed;
}

QRandomGenerator seededRandom(quint32 fixedSeed)
{
    return QRandomGenerator(testSeed(fixedSeed));
}
