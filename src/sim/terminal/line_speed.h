#pragma once

// The baud rate currently set on a terminal (either end of a pseudo-terminal),
// non-standard rates included; -1 when it cannot be read.
int readLineBaudRate(int fd);
