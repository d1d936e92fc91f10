/*
 * Lays out rows of cells in columns aligned by screen width, not by character count. text() goes
 * over the rows twice, first to find the widest cell of each column, then to pad and join.
 */
#include "text_table.h"

#include <algorithm>

namespace {

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

int TextTable::displayWidth(const QString& text)
{
    int width = 0;
    // Whole code points are needed, since characters from 0x20000 up are two units in a QString.
    for (const char32_t c : text.toUcs4())
        width += isWide(c) ? 2 : 1;
    return width;
}

QString TextTable::text() const
{
    QList<int> widths;
    for (const QStringList& row : rows_) {
        for (int i = 0; i < row.size(); ++i) {
            if (i == widths.size())
                widths.append(0);
            widths[i] = std::max(widths[i], displayWidth(row[i]));
        }
    }
    QString out;
    for (const QStringList& row : rows_) {
        QString line;
        for (int i = 0; i < row.size(); ++i) {
            line += row[i];
            // In a column 5 wide, a cell of width 3 gets 5 - 3 + 2 = 4 blanks; the last cell of a
            // row gets none.
            if (i + 1 < row.size())
                line += QString(widths[i] - displayWidth(row[i]) + 2, QLatin1Char(' '));
        }
        out += line + QLatin1Char('\n');
    }
    return out;
}
