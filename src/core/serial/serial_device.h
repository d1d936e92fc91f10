#pragma once

// The serial port under the port control: Qt's on Linux; on Windows one of
// our own with the same calls (Qt's Windows port waits for completion
// callbacks that Wine never delivers, so it could not be tested here).
#ifdef Q_OS_WIN
#include "serial/win32_serial_port.h"
using SerialDevice = Win32SerialPort;
#else
#include <QSerialPort>
using SerialDevice = QSerialPort;
#endif
