// Rewrites one profile entry without end, alternating between a value of
// 'A's and one of 'B's, so that tests can kill it in the middle of a write.
// Prints "writing" once the first write is done.
#include "ini/profile_store.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: profile_writer_probe <profile file> <value length>\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const qsizetype length = QByteArray(argv[2]).toLongLong();
    const QString values[] = {QString(length, u'A'), QString(length, u'B')};
    for (qsizetype round = 0;; ++round) {
        if (!writeProfileString(QStringLiteral("Probe"), QStringLiteral("Value"), values[round % 2], path))
            return 1;
        if (round == 0) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}
