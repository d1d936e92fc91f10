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

// Text enclosed in one matching pair of quotation marks ('"' or '\'') without
// that pair, as Windows reads a profile value; other text as it is.
QString withoutEnclosingQuotes(QStringView text);

// A stored value as a read returns it: up to the first NUL, blanks
// trimmed, an enclosing pair of quotation marks removed, cut at
// kProfileValueLimit bytes, blanks trimmed again (inside quotes too, as the
// program trims every value it reads).
QString profileValueAsRead(const QString& stored);

// Names match without regard to case or surrounding blanks.
bool profileNamesMatch(QStringView stored, QStringView wanted);
