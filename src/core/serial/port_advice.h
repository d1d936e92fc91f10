#pragma once

#include <QString>

struct CommFailure;

// Why a serial port could not be opened, and what the person can do about it.
struct PortAdvice {
    enum class Kind { NotAssigned, NoSuchDevice, NoPermission, InUse, Other };
    Kind kind = Kind::Other;
    QString message; // English, names the port and the device, ends with the advice
};

// portName: as the person gave it ("COM1" or a device path); devicePath:
// what it stands for (empty when nothing is assigned to it).
PortAdvice portAdviceOf(const QString& portName, const QString& devicePath, const CommFailure& failure);
