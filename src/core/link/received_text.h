#pragma once

#include <QByteArray>
#include <QString>

// Hex digits of received text kept for one request. Every decision about a
// reply looks at its first 68 digits and at whether there are more, so two
// replies' worth is plenty; anything beyond is dropped, which keeps a stream
// of unexpected bytes from growing the text for ever.
constexpr int receivedTextLimit = 136;

// Appends the bytes as hex text, keeping at most receivedTextLimit digits.
void appendReceived(QString& received, const QByteArray& bytes);

// The baud-rate field of a settings string: its text before the first comma.
QString baudRateField(const QString& settings);

// The reply of a module that holds no parameters: exactly 34 bytes, the
// first 31 of them FF.
bool isUnconfiguredReply(const QString& accumulated);
