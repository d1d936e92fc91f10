#include "config_files/profile_text.h"

#include <QStringEncoder>

namespace {

qsizetype gbkSizeOf(QStringEncoder& gbk, QStringView character)
{
    return character.front().unicode() < 0x80 ? 1 : QByteArray(gbk.encode(character)).size();
}

} // namespace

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

QString cutToGbkSize(const QString& text, qsizetype maxBytes)
{
    // A UTF-16 unit never takes more than two GBK bytes.
    if (text.size() * 2 <= maxBytes)
        return text;
    QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
    qsizetype bytes = 0;
    qsizetype kept = 0;
    while (kept < text.size()) {
        const qsizetype width = text[kept].isHighSurrogate() && kept + 1 < text.size() ? 2 : 1;
        const qsizetype size = gbkSizeOf(gbk, QStringView(text).sliced(kept, width));
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        kept += width;
    }
    return text.left(kept);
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
    // Files edited by hand on Windows quote values; the pair goes before the
    // cut so that a long quoted value keeps as much of its text as any other.
    const QString unquoted = withoutEnclosingQuotes(trimProfileBlanks(beforeNul));
    return trimProfileBlanks(cutToGbkSize(unquoted, kProfileValueLimit));
}

bool profileNamesMatch(QStringView stored, QStringView wanted)
{
    return trimProfileBlanks(stored).compare(trimProfileBlanks(wanted), Qt::CaseInsensitive) == 0;
}
