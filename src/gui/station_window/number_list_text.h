#pragma once

#include <QList>
#include <QString>
#include <optional>

// Lists of hardware numbers or software versions as typed: numbers 0 to 255
// separated by commas, semicolons or blanks, decimal or with 0x for hex
// ("18, 19 0x20"). An empty text is an empty list (anything allowed);
// nothing for a text that is not such a list.
std::optional<QList<quint8>> readByteList(const QString& text);
// The list as readByteList reads it back: "18, 19, 32".
QString byteListText(const QList<quint8>& values);
