/*
 * Turns the simulator's arguments into a SimulatorSetup. The constructor declares the options,
 * parse fills the setup from them and refuses combinations that contradict each other, and
 * readFixture checks what may stand beside a fixture script. The first failure puts its text into
 * error_ and ends the parse, so the setup counts only when parse has returned Run.
 */
#include "module_sim/sim_command_line.h"

namespace {

// Plain literal text: the defaults and limits named here are not taken from the code and have to
// be changed by hand along with it. It is read as Latin-1, so other characters would come out
// wrong.
const char help[] =
    "Plays a power-line carrier module on a serial line, so that carrier-config\n"
    "can be tried and tested without hardware. Without --device it creates a\n"
    "pseudo-terminal and prints its device path on standard output; open that\n"
    "path as the serial port.\n"
    "\n"
    "The module answers read requests with its parameters and echoes write\n"
    "requests, taking their parameters over once the echo has gone out. It hears\n"
    "only frames sent at its own serial baud rate: on a pseudo-terminal, the rate\n"
    "the program has set on the line. Frames with a bad checksum get no answer.\n"
    "The last byte of a read reply is the sum of the others unless --last-byte\n"
    "says otherwise: the frame leaves it open, and real modules differ there.\n"
    "Every byte takes the time of 10 bits at the module's serial baud rate.\n"
    "\n"
    "With --state the module keeps its parameters in FILE across runs; parameter\n"
    "options override the file and are written to it. Any parameter option makes\n"
    "the module configured unless --unconfigured is given as well. Defaults: fixed\n"
    "frame length, 32 bytes, line 300 Bps, serial 1200 Bps, 113.2 kHz, address 1,\n"
    "hardware 18, software 10.\n"
    "\n"
    "Every frame in and out is logged on standard error. SIGINT or SIGTERM ends\n"
    "the simulator and removes the link.\n"
    "\n"
    "With --fixture FILE it plays a production fixture on one pseudo-terminal:\n"
    "modules placed on the line one after another and taken away again, nothing\n"
    "answering in between, the line open throughout. Each line of FILE is one\n"
    "module, given with the module options below (all but --hang-up-after) and:\n"
    "  --place-after MS        the line stays empty this long before it is placed\n"
    "                          (default 100)\n"
    "  --linger MS             it is taken away this long after answering a read\n"
    "                          that followed a write request (default 100)\n"
    "  --reads-without-write N it is taken away once it has received N reads and\n"
    "                          no write (default 6; 0: never by count)\n"
    "for example: --address 5 --hardware 19 --drop-every 2 --place-after 200\n"
    "Blank lines and lines starting with # are skipped; words are split as a\n"
    "shell splits them. Each unit placed or removed and each write received is\n"
    "logged on standard error instead of the frames. --write-history FILE appends\n"
    "one line per write request received, at once:\n"
    "  <ms since the fixture started> unit=<index from 0> address=<n> frame=<hex>\n"
    "After the last unit the line stays open and silent until the simulator ends.";

} // namespace

SimulatorCommandLine::SimulatorCommandLine()
{
    parser_.setApplicationDescription(QString::fromLatin1(help));
    addHelpAndVersion(parser_);
    // The help lists options in the order they are added, which is why these come before the
    // module options and the rest after them.
    parser_.addOptions({
        {"device", "Attach to the serial device PATH instead of creating a pseudo-terminal.", "PATH"},
        {"link", "Keep a symbolic link PATH to the pseudo-terminal while running (replaces an old link, never a file).", "PATH"},
        {"state", "Keep the module's state in FILE between runs.", "FILE"},
    });
    addModuleOptions(parser_);
    parser_.addOptions({
        {"quiet", "Log nothing on standard error."},
        {"fixture", "Play a fixture: the modules of script FILE placed and taken away in turn (see above).", "FILE"},
        {"write-history", "With --fixture, append one line per write request received to FILE.", "FILE"},
    });
}

CommandLineOutcome SimulatorCommandLine::parse(const QStringList& arguments)
{
    // Anything but Run goes straight back to the caller, with the setup still at its defaults.
    const CommandLineOutcome outcome = parseCommandLine(parser_, arguments, &error_);
    if (outcome != CommandLineOutcome::Run)
        return outcome;
    setup_.devicePath = parser_.value(QStringLiteral("device"));
    setup_.linkPath = parser_.value(QStringLiteral("link"));
    // The link points to a pseudo-terminal, and none is created when a device path is given. The
    // values are tested rather than isSet, so an option given with empty text counts as left out.
    if (!setup_.devicePath.isEmpty() && !setup_.linkPath.isEmpty()) {
        error_ = QStringLiteral("--link goes with a pseudo-terminal, not with --device");
        return CommandLineOutcome::Error;
    }
    setup_.options.statePath = parser_.value(QStringLiteral("state"));
    setup_.quiet = parser_.isSet(QStringLiteral("quiet"));
    // The fixture is checked first: with --fixture and a module option together, the user reads
    // that the option belongs in the script, and the module options are not read at all.
    if (!readFixture() || !readModuleOptions(parser_, setup_.overrides, setup_.options, &error_))
        return CommandLineOutcome::Error;
    return CommandLineOutcome::Run;
}

// A fixture takes each module's options from its script, one line a module.
bool SimulatorCommandLine::readFixture()
{
    setup_.fixturePath = parser_.value(QStringLiteral("fixture"));
    setup_.writeHistoryPath = parser_.value(QStringLiteral("write-history"));
    // Without a fixture there are no recorded writes to append, so a history path alone is
    // refused; with neither option there is nothing to check.
    if (setup_.fixturePath.isEmpty()) {
        if (setup_.writeHistoryPath.isEmpty())
            return true;
        error_ = QStringLiteral("--write-history goes with --fixture");
        return false;
    }
    // The list names what is allowed, so an option added to the parser later is refused beside
    // --fixture until it is entered here.
    const QStringList withFixture = {QStringLiteral("fixture"), QStringLiteral("write-history"),
                                     QStringLiteral("link"), QStringLiteral("quiet")};
    // optionNames holds just the options the user gave, in their order, so the first one that does
    // not fit is named: --fixture f --quiet --state s is refused for --state.
    for (const QString& name : parser_.optionNames()) {
        if (!withFixture.contains(name)) {
            error_ = QStringLiteral("--%1 does not go with --fixture: each line of the script gives its module's options")
                         .arg(name);
            return false;
        }
    }
    return true;
}
