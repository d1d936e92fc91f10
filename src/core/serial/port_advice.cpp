/*
 * Turns a failed attempt to open a port into a kind and a message telling the command-line user
 * what to do. The causes are tested in a fixed order, from no path at all to the plain error
 * description, and the first that fits wins. Some tests ask the file system anew instead of
 * relying on the failure, so they see the device as it is now.
 */
#include "serial/port_advice.h"

#include "serial/comm_control.h"

#include <QFile>
#include <QFileInfo>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace {

bool accessDenied(const QString& devicePath)
{
#ifdef Q_OS_UNIX
    // errno is read only after access() has failed; before that it could hold an older error.
    return ::access(QFile::encodeName(devicePath).constData(), R_OK | W_OK) != 0 && errno == EACCES;
#else
    Q_UNUSED(devicePath);
    return false;
#endif
}

} // namespace

PortAdvice portAdviceOf(const QString& portName, const QString& devicePath, const CommFailure& failure)
{
    using Kind = PortAdvice::Kind;
    // Shows the path beside the name only when it adds something: "COM1 (/dev/ttyUSB0)", but a
    // port given by its path appears once.
    const QString port = portName == devicePath || devicePath.isEmpty()
        ? portName
        : QStringLiteral("%1 (%2)").arg(portName, devicePath);
    // Has to come first, because the tests below need a path to look at.
    if (devicePath.isEmpty())
        return {Kind::NotAssigned,
                QStringLiteral("%1: no serial device stands for this port. Plug the adapter in, name the device "
                               "with --port DEVICE_PATH, or list the ports with \"carrier-cli ports\".")
                    .arg(port)};
#ifdef Q_OS_UNIX
    // A link whose target is gone counts as missing too.
    const bool missing = !QFileInfo::exists(devicePath);
#else
    // Windows ports are no files: the open itself found nothing there.
    const bool missing = failure.number == CommControl::InvalidPortNumber;
#endif
    if (missing)
        return {Kind::NoSuchDevice,
                QStringLiteral("%1: no such device. Check the cable and the adapter, or list the ports with "
                               "\"carrier-cli ports\".")
                    .arg(port)};
    if (accessDenied(devicePath))
        return {Kind::NoPermission,
                QStringLiteral("%1: permission denied. Ask for access to the device (on Debian: add yourself to "
                               "the group dialout and log in again).")
                    .arg(port)};
    if (failure.number == CommControl::PortAlreadyOpen)
        return {Kind::InUse, QStringLiteral("%1 is in use by another program. Close that program (a terminal, the "
                                            "configuration window, another carrier-cli) and try again.")
                                 .arg(port)};
    // Nothing more specific fitted, so the failure's own description is passed on.
    return {Kind::Other, QStringLiteral("%1 cannot be opened: %2").arg(port, failure.description)};
}
