/*
 * Flushes both streams first, because TerminateProcess leaves C stream buffers unwritten.
 */
#include "program/process_end.h"

#include <cstdio>

#include <windows.h>

int endProcess(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), UINT(code));
    return code;
}
