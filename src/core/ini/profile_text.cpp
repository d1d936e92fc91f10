#include "ini/profile_text.h"

bool isProfileBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

QString trimProfileBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isProfileBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && isProfileBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QString withoutEnclosingQuotes(QStringView text)
{
    const bool enclosed = text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'')
        && text.back() == text.front();
    return (enclosed ? text.sliced(1, text.size() - 2) : text).toString();
}

QString profileValueAsRead(const QString& stored)
{
    const qsizetype nul = stored.indexOf(QChar(u'\0'));
    const QString beforeNul = nul < 0 ? stored : stored.left(nul);
    // Files edited by hand on Windows quote values; blanks inside the quotes
    // are trimmed too, as the program trims every value it reads.
    return trimProfileBlanks(withoutEnclosingQuotes(trimProfileBlanks(beforeNul)));
}

bool profileNamesMatch(QStringView stored, QStringView wanted)
{
    return trimProfileBlanks(stored).compare(trimProfileBlanks(wanted), Qt::CaseInsensitive) == 0;
}
