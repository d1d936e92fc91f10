#pragma once

#include <QtGlobal>

// Resident memory of this process in KiB (VmRSS), -1 where it cannot be read.
qint64 residentKiB();
