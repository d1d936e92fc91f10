#pragma once

#include <QString>
#include <QStringView>

// Text rules of profile names and values.

// Spaces and tabs only: U+3000 belongs to names such as "频　　　点".
bool isProfileBlank(char16_t unit);
QString trimProfileBlanks(QStringView text);

// Text enclosed in one matching pair of quotation marks ('"' or '\'') without
// that pair, as Windows reads a profile value; other text as it is.
QString withoutEnclosingQuotes(QStringView text);

// A stored value as a read returns it: up to the first NUL, blanks
// trimmed, an enclosing pair of quotation marks removed, blanks trimmed
// again. Never cut: a folder path of any length must come back whole.
QString profileValueAsRead(const QString& stored);

// Names match without regard to case or surrounding blanks.
bool profileNamesMatch(QStringView stored, QStringView wanted);
