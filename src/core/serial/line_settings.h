#pragma once

#include <QString>
#include <optional>

// A settings string "baud,parity,data bits,stop bits" such as "1200,n,8,1",
// checked against what this system's serial driver can really do.
struct LineSettings {
    int baudRate = 1200;
    QChar parity = QLatin1Char('n');  // n, e, o, m or s, either case as written
    int dataBits = 8;
    QString stopBits = QStringLiteral("1");
    QString text = QStringLiteral("1200,n,8,1");  // the string as it was given
};

// The line the modules use: the rate, no parity, 8 data bits, 1 stop bit.
LineSettings moduleLine(int baudRate);

struct LineSettingsParse {
    std::optional<LineSettings> settings;
    QString refusal;  // why the string was refused, for the operator
};

LineSettingsParse parseLineSettings(const QString& text);

// Whether two settings set the line up alike, however they were written.
bool sameLine(const LineSettings& a, const LineSettings& b);
