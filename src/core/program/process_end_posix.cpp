/*
 * Flushes both standard streams, then hands the code back for main to return.
 */
#include "program/process_end.h"

#include <cstdio>

int endProcess(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}
