#pragma once

#include <QtGlobal>

// Resident memory of this process in KiB (VmRSS), -1 where it cannot be read.
qint64 residentKiB();

// AddressSanitizer holds freed blocks back in a quarantine of up to 256 MiB,
// so resident memory climbs whatever the program does; its leak check at
// exit stands in for a comparison then. (GCC names it one way, clang another.)
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool residentMemoryComparable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool residentMemoryComparable = false;
#else
inline constexpr bool residentMemoryComparable = true;
#endif
#else
inline constexpr bool residentMemoryComparable = true;
#endif
