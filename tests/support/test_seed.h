#pragma once

#include <QRandomGenerator>

// Random tests start from a fixed seed of their own, so that every run
// repeats the last; the environment variable CARRIER_TEST_SEED replaces it,
// to try other cases or to replay a printed seed. The seed in use is printed.
quint32 testSeed(quint32 fixedSeed);

// A generator started from testSeed(fixedSeed).
QRandomGenerator seededRandom(quint32 fixedSeed);
