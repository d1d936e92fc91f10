/*
 * Sets the driver's low-latency flag on an open serial handle under Linux and does nothing
 * elsewhere.
 */
#include "serial/low_latency.h"

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>

void requestLowLatency(qintptr handle)
{
    struct serial_struct serial;
    // Leaves early if the settings cannot be read or the flag is already set, sparing a needless
    // write to the driver.
    if (::ioctl(int(handle), TIOCGSERIAL, &serial) != 0 || (serial.flags & ASYNC_LOW_LATENCY))
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ::ioctl(int(handle), TIOCSSERIAL, &serial); // a refusal changes nothing
}
#else
void requestLowLatency(qintptr) {}
#endif
