#pragma once

#include <QString>
#include <QStringView>

// Text rules of profile names and values.

// Longest value a read hands back, in bytes of its GBK form.
inline constexpr qsizetype kProfileValueLimit = 2499;

// Spaces and tabs only: U+3000 belongs to names such as "频　　　点".
bool isProfileBlank(char16_t unit);
QString trimProfileBlanks(QStringView text);

// The longest start of text whose GBK form fits in maxBytes; never splits a
// character. Characters GBK cannot hold count as the one byte "?" they
// would become.
QString cutToGbkSize(const QString& text, qsizetype maxBytes);

// A stored value as a read returns it: up to the first NUL, blanks
// trimmed, cut at kProfileValueLimit bytes.
QString profileValueAsRead(const QString& stored);

// Names match without regard to case or surrounding blanks.
bool profileNamesMatch(QStringView stored, QStringView wanted);
