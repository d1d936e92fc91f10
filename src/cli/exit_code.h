#pragma once

// What carrier-cli's exit status says; documented in --help and docs/cli.md.
enum class ExitCode {
    Done = 0,
    Failed = 1,   // the module answered but the operation failed
    Usage = 2,    // unknown option, value out of range
    Port = 3,     // no such port, no permission, in use, lost
    NoAnswer = 4, // nothing answered in time
    File = 5,     // unreadable, not a module file, missing key, not writable, no report program
    Records = 6,  // station: the records cannot be reached or are of a newer version
    Exhausted = 7, // station: the lanes ended because the addresses ran out
};

inline constexpr char exitCodeHelp[] =
    "Exit status:\n"
    "  0  done\n"
    "  1  the module answered but the operation failed (wrong echo, read-back\n"
    "     differs, unconfigured where a configured module was needed, a reply\n"
    "     that is not whole)\n"
    "  2  usage error (unknown option, value out of range)\n"
    "  3  port problem (no such port, no permission, in use, lost)\n"
    "  4  no answer\n"
    "  5  file problem (unreadable, not a module file, missing key, not writable;\n"
    "     records --report: the report program missing or failing)\n"
    "  6  station: the records cannot be opened (server unreachable, wrong\n"
    "     password, a database of a newer version); nothing was written\n"
    "  7  station: the addresses ran out (65535 or the end of the list)\n"
    "station ends with 0 when stopped (Ctrl+C, SIGTERM) or after --units, with 3\n"
    "when a port went away, whatever the units' results: every unit is in the\n"
    "records and on standard output.\n";
