#include "cli_command_line.h"

#include "exit_code.h"

#include <QCoreApplication>
#include <QMap>

namespace {

const char description[] =
    "Reads, writes and finds power-line carrier modules on a serial port.\n"
    "\n"
    "Commands:\n"
    "  ports        the ports COM1 to COM4 and the devices they stand for, and\n"
    "               every serial device the system lists\n"
    "  read         the module's parameters\n"
    "  write        changes the parameters given (--type, --length, --line-baud,\n"
    "               --serial-baud, --frequency, --address); the others keep the\n"
    "               module's values. Shows the change, writes, waits for the\n"
    "               echo and reads the module back (at its new serial baud rate)\n"
    "  scan         finds the module's serial baud rate\n"
    "  apply FILE   writes the parameters of a module configuration file, as\n"
    "               write does (--address overrides the file's address)\n"
    "  save FILE    reads the module and saves its parameters into a module\n"
    "               configuration file, as the window's \"保存设置\" does\n"
    "\n"
    "Every value is checked before anything is sent: bad input never changes a\n"
    "module. With --baud auto (the default) the rates are tried 1200, 9600,\n"
    "4800, 2400 Bps, each only as long as a reply can take.\n"
    "\n";

const QMap<QString, CliRequest::Command> commands{
    {QStringLiteral("ports"), CliRequest::Command::Ports}, {QStringLiteral("read"), CliRequest::Command::Read},
    {QStringLiteral("write"), CliRequest::Command::Write}, {QStringLiteral("scan"), CliRequest::Command::Scan},
    {QStringLiteral("apply"), CliRequest::Command::Apply}, {QStringLiteral("save"), CliRequest::Command::Save},
};

const QStringList parameterNames{QStringLiteral("type"),        QStringLiteral("length"),
                                 QStringLiteral("line-baud"),   QStringLiteral("serial-baud"),
                                 QStringLiteral("frequency"),   QStringLiteral("address")};

bool isComPort(const QString& name)
{
    return name.size() == 4 && name.startsWith(QLatin1String("COM")) && name.at(3) >= u'1' && name.at(3) <= u'4';
}

} // namespace

CliCommandLine::CliCommandLine()
{
    parser_.setApplicationDescription(QString::fromUtf8(description) + QLatin1String(exitCodeHelp));
    parser_.addPositionalArgument(QStringLiteral("command"), QStringLiteral("ports, read, write, scan, apply or save."),
                                  QStringLiteral("command [FILE]"));
    parser_.addHelpOption();
    parser_.addVersionOption();
    parser_.addOptions({
        {"port", "COM1 to COM4 (see \"ports\") or a device path such as /dev/ttyUSB0. Default COM1.", "COM1|...|COM4|DEVICE_PATH"},
        {"baud", "The module's serial baud rate: 1200, 2400, 4800, 9600, or auto to find it (default).", "1200|2400|4800|9600|auto"},
        {"timeout", "How long the module may take to begin its answer, beyond the time the frames take on the line; 1 to 60000, default 250.", "MS"},
        {"json", "One JSON object on standard output instead of tables (keys in the README)."},
        {"trace", "Every frame on standard error: time, direction, bytes in hex and their meaning."},
        {"no-verify", "write, apply: do not read the module back after the echo."},
    });
    for (const ParameterOptionHelp& option : parameterOptionHelp) {
        QString text = QStringLiteral("write: ") + QString::fromLatin1(option.description);
        if (QLatin1String(option.name) == QLatin1String("address"))
            text += QStringLiteral(" apply: overrides the file's address.");
        parser_.addOption({QString::fromLatin1(option.name), text, QString::fromLatin1(option.valueName)});
    }
}

QString CliCommandLine::helpText() const
{
    return parser_.helpText();
}

QString CliCommandLine::versionText() const
{
    return QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n');
}

bool CliCommandLine::fail(const QString& text)
{
    error_ = text;
    return false;
}

CliCommandLine::Outcome CliCommandLine::parse(const QStringList& arguments)
{
    wantsJson_ = arguments.contains(QStringLiteral("--json"));
    if (!parser_.parse(arguments)) {
        error_ = parser_.errorText();
        return Outcome::Error;
    }
    if (parser_.isSet(QStringLiteral("help")))
        return Outcome::ShowHelp;
    if (parser_.isSet(QStringLiteral("version")))
        return Outcome::ShowVersion;
    return readCommand() && readCommonOptions() && readParameterOptions() ? Outcome::Run : Outcome::Error;
}

bool CliCommandLine::readCommand()
{
    const QStringList positional = parser_.positionalArguments();
    if (positional.isEmpty())
        return fail(QStringLiteral("no command given: ports, read, write, scan, apply FILE or save FILE"));
    const QString name = positional.first();
    if (!commands.contains(name))
        return fail(QStringLiteral("unknown command \"%1\": ports, read, write, scan, apply FILE or save FILE").arg(name));
    request_.command = commands.value(name);
    const bool takesFile = request_.command == CliRequest::Command::Apply || request_.command == CliRequest::Command::Save;
    if (takesFile && positional.size() < 2)
        return fail(QStringLiteral("%1 needs a FILE").arg(name));
    if (positional.size() > (takesFile ? 2 : 1))
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(positional.last()));
    if (takesFile)
        request_.file = positional.at(1);

    QStringList notForThisCommand;
    if (request_.command != CliRequest::Command::Write && request_.command != CliRequest::Command::Apply)
        notForThisCommand << QStringLiteral("no-verify");
    if (request_.command != CliRequest::Command::Write)
        notForThisCommand << parameterNames.mid(0, 5);
    if (request_.command != CliRequest::Command::Write && request_.command != CliRequest::Command::Apply)
        notForThisCommand << QStringLiteral("address");
    if (request_.command == CliRequest::Command::Scan || request_.command == CliRequest::Command::Ports)
        notForThisCommand << QStringLiteral("baud");
    if (request_.command == CliRequest::Command::Ports)
        notForThisCommand << QStringLiteral("port") << QStringLiteral("timeout") << QStringLiteral("trace");
    return refuseOptionsNotFor(notForThisCommand, name);
}

bool CliCommandLine::refuseOptionsNotFor(const QStringList& options, const QString& commandName)
{
    for (const QString& option : options) {
        if (parser_.isSet(option))
            return fail(QStringLiteral("--%1 does not go with %2").arg(option, commandName));
    }
    return true;
}

bool CliCommandLine::readCommonOptions()
{
    request_.json = wantsJson_;
    request_.trace = parser_.isSet(QStringLiteral("trace"));
    request_.verify = !parser_.isSet(QStringLiteral("no-verify"));
    if (parser_.isSet(QStringLiteral("port"))) {
        const QString port = parser_.value(QStringLiteral("port"));
        if (port.isEmpty() || (port.startsWith(QLatin1String("COM")) && !isComPort(port)))
            return fail(QStringLiteral("--port must be COM1, COM2, COM3, COM4 or a device path, not \"%1\"").arg(port));
        request_.port = port;
    }
    if (parser_.isSet(QStringLiteral("baud"))) {
        const QString baud = parser_.value(QStringLiteral("baud"));
        const int rate = baud.toInt();
        if (baud != QLatin1String("auto") && serialBaudCodeOfRate(rate) == 0)
            return fail(QStringLiteral("--baud must be 1200, 2400, 4800, 9600 or auto, not \"%1\"").arg(baud));
        request_.baud = baud == QLatin1String("auto") ? 0 : rate;
    }
    if (parser_.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        const int ms = parser_.value(QStringLiteral("timeout")).toInt(&ok);
        if (!ok || ms < 1 || ms > 60000)
            return fail(QStringLiteral("--timeout must be a whole number of milliseconds from 1 to 60000, not \"%1\"")
                            .arg(parser_.value(QStringLiteral("timeout"))));
        request_.timeoutMs = ms;
    }
    return true;
}

bool CliCommandLine::readParameterOptions()
{
    ParameterChoice& c = request_.choice;
    QString refusal;
    auto value = [this](const char* name) { return parser_.value(QLatin1String(name)); };
    auto given = [this](const char* name) { return parser_.isSet(QLatin1String(name)); };
    if (given("type") && !(c.typeCode = transferTypeCodeOf(value("type"), &refusal)))
        return fail(refusal);
    if (given("length") && !(c.lengthBytes = lengthBytesOf(value("length"), &refusal)))
        return fail(refusal);
    if (c.typeCode && c.lengthBytes && lengthCodeOf(*c.typeCode, *c.lengthBytes) == 0)
        return fail(QStringLiteral("--length %1 does not exist under --type %2 (%3)")
                        .arg(*c.lengthBytes)
                        .arg(value("type"), lengthsAllowed(*c.typeCode)));
    if (given("line-baud") && !(c.lineBaudCode = lineBaudCodeOf(value("line-baud"), &refusal)))
        return fail(refusal);
    if (given("serial-baud") && !(c.serialBaudCode = serialBaudCodeOf(value("serial-baud"), &refusal)))
        return fail(refusal);
    if (given("frequency") && !(c.frequencyCode = frequencyCodeOf(value("frequency"), &refusal)))
        return fail(refusal);
    if (given("address") && !(c.address = addressOf(value("address"), 1, &refusal)))
        return fail(refusal);
    if (request_.command == CliRequest::Command::Write && !c.any())
        return fail(QStringLiteral("write needs at least one of --type, --length, --line-baud, --serial-baud, "
                                   "--frequency, --address"));
    return true;
}
