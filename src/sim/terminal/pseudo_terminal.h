#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair: the program opens the device end by its path like
// a serial port, and whoever holds this object plays the device on the other
// end. The device end is kept open here too, so that the line survives the
// program closing and reopening it.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isValid() const { return masterFd_ >= 0; }
    QString devicePath() const { return devicePath_; }
    int masterFd() const { return masterFd_; }
    // The device end as held here, e.g. to see what the program has not read yet.
    int deviceEndFd() const { return slaveFd_; }

    // Baud rate the program has set on the line.
    int baudRate() const;

    // Waits up to timeoutMs for the first byte, then collects whatever
    // follows within quietMs of the previous byte.
    QByteArray read(int timeoutMs, int quietMs = 50);
    // Reads until n bytes have come or timeoutMs has passed.
    QByteArray readExactly(int n, int timeoutMs);
    bool write(const QByteArray& bytes);

    // Drops the line: the program's end sees the device vanish.
    void hangUp();

private:
    int masterFd_ = -1;
    int slaveFd_ = -1;
    QString devicePath_;
};
