#include "terminal/line_speed.h"

// termios2 carries arbitrary rates; this header cannot live beside <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

int readLineBaudRate(int fd)
{
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return -1;
    return static_cast<int>(settings.c_ospeed);
}
