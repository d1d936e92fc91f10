/*
 * Joins randomly drawn pieces and single code units into one string, drawing only from the
 * caller's generator, so an equal generator state gives equal text.
 */
#include "support/random_text.h"

#include <QStringList>

QString randomListText(QRandomGenerator& random)
{
    static const QStringList pieces{"0", "1", "9", ".", "-", "+", " ", "&H", "&h", "F",
                                    "Bps", "KHz", QStringLiteral("个字节"), "<NO>"};
    // About one call in twenty takes 12 to 199 steps, the others 0 to 11, so empty text occurs
    // too.
    const int length = random.bounded(20) == 0 ? random.bounded(12, 200) : random.bounded(0, 12);
    QString text;
    for (int i = 0; i < length; ++i) {
        if (random.bounded(3) == 0)
            text += QChar(char16_t(random.bounded(0x10000)));
        else
            text += pieces.at(random.bounded(int(pieces.size())));
    }
    return text;
}
