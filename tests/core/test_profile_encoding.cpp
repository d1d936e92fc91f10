// GBK, the encoding of the module files, as the profile codec writes and
// reads it: the same bytes on every system (Qt's GBK on Linux, Windows' code
// page 936 in the Windows build).
#include "ini/profile_encoding.h"

#include <QtTest>

class ProfileEncodingTest : public QObject {
    Q_OBJECT
private slots:
    void gbkBytes_data();
    void gbkBytes();
    void brokenGbkBecomesReplacementCharacters_data();
    void brokenGbkBecomesReplacementCharacters();
    void textGbkCannotHoldIsNoticed();
};

void ProfileEncodingTest::gbkBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("section") << QStringLiteral("[载波模块配置文件]") << QByteArray("5bd4d8b2a8c4a3bfe9c5e4d6c3cec4bcfe5d");
    QTest::newRow("ideographic spaces") << QStringLiteral("频　　　点=140.2KHz")
                                        << QByteArray("c6b5a1a1a1a1a1a1b5e33d3134302e324b487a");
    QTest::newRow("length") << QStringLiteral("定字节长度=8个字节") << QByteArray("b6a8d7d6bddab3a4b6c83d38b8f6d7d6bdda");
    QTest::newRow("ascii and line ends") << QStringLiteral("a=1\r\n") << QByteArray("613d310d0a");
    QTest::newRow("empty") << QString() << QByteArray();
}

void ProfileEncodingTest::gbkBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, hex);
    ProfileCodec codec(ProfileEncoding::Gbk);
    QCOMPARE(codec.encode(text).toHex(), hex);
    QCOMPARE(codec.decode(QByteArray::fromHex(hex)), text);
    QVERIFY(!codec.lostText());
}

void ProfileEncodingTest::brokenGbkBecomesReplacementCharacters_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("text");
    QTest::newRow("lone lead byte at the end") << QByteArray("41d4") << QStringLiteral("A\uFFFD");
    QTest::newRow("lead byte before a line break") << QByteArray("d40a41") << QStringLiteral("\uFFFD\nA");
}

void ProfileEncodingTest::brokenGbkBecomesReplacementCharacters()
{
    QFETCH(QByteArray, hex);
    QFETCH(QString, text);
    QCOMPARE(ProfileCodec(ProfileEncoding::Gbk).decode(QByteArray::fromHex(hex)), text);
}

void ProfileEncodingTest::textGbkCannotHoldIsNoticed()
{
    ProfileCodec codec(ProfileEncoding::Gbk);
    QCOMPARE(codec.encode(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
    QVERIFY(codec.lostText());
}

QTEST_MAIN(ProfileEncodingTest)
#include "test_profile_encoding.moc"
