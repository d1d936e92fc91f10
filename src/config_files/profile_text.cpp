/*
 * Trims blanks, cuts values at the first NUL and compares names without regard to case, with one
 * trimming routine behind both values and names.
 */
#include "config_files/profile_text.h"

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

QString profileValueAsRead(const QString& stored)
{
    // The cut comes before the trimming, so blanks standing just before the NUL go too.
    const qsizetype nul = stored.indexOf(QChar(u'\0'));
    const QString beforeNul = nul < 0 ? stored : stored.left(nul);
    return trimProfileBlanks(beforeNul);
}

bool profileNamesMatch(QStringView stored, QStringView wanted)
{
    return trimProfileBlanks(stored).compare(trimProfileBlanks(wanted), Qt::CaseInsensitive) == 0;
}
