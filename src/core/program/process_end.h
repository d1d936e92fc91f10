#pragma once

// The last call of a program's main, once everything it made is closed and
// destroyed: what it wrote to its standard streams is flushed and the
// process ends with the code. On Windows it ends without the libraries'
// process-detach calls: there the PostgreSQL client's Winsock clean-up can
// wait forever once the program's other threads are gone, and a finished
// station would never exit.
int endProcess(int code);
