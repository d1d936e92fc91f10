#pragma once

#include <QString>

// Which device each of the port numbers 1 to 4 stands for. On Windows port n
// is "COMn". Elsewhere a file ports.ini (section "ports", keys COM1 to COM4,
// each a device path) beside the program, else in the user's configuration
// folder, else in /etc/carrier-config, decides; without one the ports take
// the serial devices the system lists, USB and ACM adapters first.
class PortMap {
public:
    static constexpr int portCount = 4;

    static PortMap fromProgramFolder(const QString& programFolder);

    // The device path of port n (1 to 4); empty when none is assigned.
    QString devicePath(int n) const;
    // Port n as the operator is told of it: "COM1 (/dev/ttyUSB0)", or "COM1"
    // without a device.
    QString deviceName(int n) const;
    void setDevicePath(int n, const QString& path);

private:
    QString paths_[portCount];
};

// The number 1 to 4 of a port named COM1 to COM4, in any case ("com1",
// "Com2"); 0 for any other name.
int comPortNumber(const QString& name);
// Whether a name is a port's COM name: COM1 to COM4 in any case, and on
// Windows any COMn that Windows gives (COM5 and beyond are opened by it).
bool isComPortName(const QString& name);
// A COM name written in capitals, whatever the case it was typed in; any
// other name (a device path) as given.
QString portNameOf(const QString& given);
