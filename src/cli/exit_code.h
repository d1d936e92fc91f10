#pragma once

// What carrier-cli's exit status says; documented in --help and the README.
enum class ExitCode {
    Done = 0,
    Failed = 1,   // the module answered but the operation failed
    Usage = 2,    // unknown option, value out of range
    Port = 3,     // no such port, no permission, in use, lost
    NoAnswer = 4, // nothing answered in time
    File = 5,     // unreadable, not a module file, missing key, not writable
};

inline constexpr char exitCodeHelp[] =
    "Exit status:\n"
    "  0  done\n"
    "  1  the module answered but the operation failed (wrong echo, read-back\n"
    "     differs, unconfigured where a configured module was needed, a reply\n"
    "     that is not whole or whose checksum is wrong)\n"
    "  2  usage error (unknown option, value out of range)\n"
    "  3  port problem (no such port, no permission, in use, lost)\n"
    "  4  no answer\n"
    "  5  file problem (unreadable, not a module file, missing key, not writable)\n";
