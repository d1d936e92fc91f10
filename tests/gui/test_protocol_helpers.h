#pragma once
// Shared by the protocol tests: a window with its port open, and the frames
// a module sends.

#include "support/frames.h"
#include "support/window_fixture.h"

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QTimer>
#include <QtTest>

// A read reply: header, the seven parameter bytes given, twenty FF, the
// hardware number, the software version and one closing byte.
inline QByteArray readReply(const QByteArray& parameters = frames::defaultParameters, char hardware = 0x12,
                            char software = 0x0A)
{
    return frames::parameterHeader + parameters + frames::filler + hardware + software + char(0x00);
}

inline QByteArray unconfiguredReply(char hardware = 0x12, char software = 0x0A)
{
    return QByteArray(31, char(0xFF)) + hardware + software + char(0x00);
}

inline QStringList valueLabels(FrmMain& w)
{
    QStringList texts;
    for (QLabel* value : ui(w).Label25)
        texts << value->text();
    return texts;
}

// "当前配置" in the order of its rows: type, length, line rate, serial rate,
// frequency, address, hardware number, software version.
inline QStringList shownValues(FrmMain& w)
{
    return {ui(w).Label25[0]->text(), ui(w).Label25[7]->text(), ui(w).Label25[1]->text(), ui(w).Label25[2]->text(),
            ui(w).Label25[3]->text(), ui(w).Label25[4]->text(), ui(w).Label25[5]->text(), ui(w).Label25[6]->text()};
}

// The window up with its port open and the notices of the opening forgotten.
struct OpenWindow {
    WindowFixture fixture;
    int events = 0; // receive handlers that have run to their end

    OpenWindow()
    {
        if (fixture.start()) {
            fixture.openPort();
            // Connected after the window's own handler, so it counts finished ones.
            QObject::connect(&w().serialPort(), &CommControl::onComm, [this] { ++events; });
        }
        fixture.platform.clear();
    }
    FrmMain& w() { return fixture.window(); }
    PseudoTerminal& line() { return fixture.line(1); }

    // Writes bytes as the module and waits until the window has taken them all.
    bool receive(const QByteArray& bytes)
    {
        const int before = events;
        line().write(bytes);
        return fixture.waitFor([&] { return events > before && w().serialPort().inBufferCount() == 0; });
    }

    // What the window has put on the line, waiting up to timeoutMs for count bytes.
    QByteArray sent(int count, int timeoutMs = 1000) { return line().readExactly(count, timeoutMs); }
};
