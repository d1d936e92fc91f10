#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class PseudoTerminal;

// The module's end of a serial line: a new pseudo-terminal, whose other end
// the program opens by its path, or a serial device the module is wired to.
class ModuleLine {
public:
    static std::unique_ptr<ModuleLine> createPseudoTerminal(QString* error);
    // The device is set to the module's rate, 8 data bits, no parity, 1 stop bit.
    static std::unique_ptr<ModuleLine> openDevice(const QString& path, int baudRate, QString* error);
    ~ModuleLine();
    ModuleLine(const ModuleLine&) = delete;
    ModuleLine& operator=(const ModuleLine&) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Of the pseudo-terminal's program end, or the device as given.
    QString devicePath() const { return devicePath_; }

    // The rate the line runs at now; on a pseudo-terminal, what its program end set.
    int lineBaudRate() const;
    // A device follows the module's rate; a pseudo-terminal's rate is the program's.
    bool followModuleBaudRate(int rate);

    // Whatever has arrived; *lost is set when the line has gone away.
    QByteArray readAvailable(bool* lost);
    // Writes without blocking; the number of bytes taken, -1 when the line has gone.
    qsizetype write(const QByteArray& bytes);

    // Whether bytes written have not yet reached the other end.
    bool outputPending() const;

    void hangUp();

private:
    ModuleLine() = default;

    std::unique_ptr<PseudoTerminal> pty_;
    int fd_ = -1;
    QString devicePath_;
};
