/*
 * Turns each caught stop signal into a Qt signal carrying its number.
 */
#include "program/quit_signals.h"

#include "system/operating_system.h"

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    catchStopSignals([this](int number) { emit received(number); }, this);
}
