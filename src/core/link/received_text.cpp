/*
 * Keeps received bytes as capped hex text, two digits a byte, and answers simple questions about
 * such text and about settings strings.
 */
#include "link/received_text.h"

#include "wire/hex_text.h"

void appendReceived(QString& received, const QByteArray& bytes)
{
    // With 130 digits held, (136 - 130) / 2 leaves room for 3 bytes.
    const qsizetype room = (receivedTextLimit - received.size()) / 2;
    if (room > 0)
        received += bytesToHex(bytes.left(room));
}

QString baudRateField(const QString& settings)
{
    return settings.section(QLatin1Char(','), 0, 0);
}

bool isUnconfiguredReply(const QString& accumulated)
{
    return accumulated.size() == 68 && accumulated.left(62) == QString(62, QLatin1Char('F'));
}
