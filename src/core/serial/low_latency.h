#pragma once

#include <QtGlobal>

// Asks the serial driver behind an open device to hand on received bytes at
// once, as terminal programs do: a USB adapter (FTDI) otherwise holds them
// for up to 16 ms. Only Linux offers it; a driver that refuses (a
// pseudo-terminal, a built-in port) is left as it is.
void requestLowLatency(qintptr handle);
