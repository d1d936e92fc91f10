// The pieces of a station's setup and records that stand alone: reason
// codes, address policies and pool names, address lists, number lists.
#include "records/station_record.h"
#include "station/station_setup.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using Addresses = QList<quint16>;

class StationSetupTest : public QObject {
    Q_OBJECT
private slots:
    void reasonCodesAreDistinctAndReadBack();
    void resultCodesReadBack();
    void sequenceEndsAt65535_data();
    void sequenceEndsAt65535();
    void poolNamesKeepPoliciesApart();
    void addressSpaceNames_data();
    void addressSpaceNames();
    void listPoolIsItsAddressesNotItsBytes();
    void addressListsRead_data();
    void addressListsRead();
    void addressListsRefused_data();
    void addressListsRefused();
    void unreadableAddressListNamed();
    void numberLists_data();
    void numberLists();
};

void StationSetupTest::reasonCodesAreDistinctAndReadBack()
{
    QSet<QString> codes;
    QSet<QString> texts;
    for (int n = int(StationReason::None); n <= int(StationReason::AdapterChanged); ++n) {
        const auto reason = StationReason(n);
        const QString code = reasonCode(reason);
        QCOMPARE(reasonOfCode(code), std::optional<StationReason>(reason));
        if (reason == StationReason::None) {
            QVERIFY(code.isEmpty());
            QVERIFY(reasonText(reason).isEmpty());
            continue;
        }
        QVERIFY2(!code.isEmpty() && !codes.contains(code), qPrintable(code));
        QVERIFY2(!reasonText(reason).isEmpty() && !texts.contains(reasonText(reason)), qPrintable(code));
        codes << code;
        texts << reasonText(reason);
    }
    QCOMPARE(reasonCode(StationReason::ReadBackDiffers), QStringLiteral("read-back-differs"));
    QCOMPARE(reasonOfCode(QStringLiteral("no-such-reason")), std::nullopt);
}

void StationSetupTest::resultCodesReadBack()
{
    for (const auto result : {StationRecord::Result::Started, StationRecord::Result::Pass, StationRecord::Result::Fail})
        QCOMPARE(resultOfCode(resultCode(result)), std::optional(result));
    QCOMPARE(resultCode(StationRecord::Result::Started), QStringLiteral("STARTED"));
    QCOMPARE(resultOfCode(QStringLiteral("pass")), std::nullopt);
}

void StationSetupTest::sequenceEndsAt65535_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("lastIndex");
    QTest::addColumn<int>("lastAddress");
    QTest::newRow("1+1") << 1 << 1 << qint64(65534) << 65535;
    QTest::newRow("100+7") << 100 << 7 << qint64((65535 - 100) / 7) << 100 + (65535 - 100) / 7 * 7;
    QTest::newRow("65535 alone") << 65535 << 1 << qint64(0) << 65535;
    QTest::newRow("step past the end") << 65000 << 65535 << qint64(0) << 65000;
}

void StationSetupTest::sequenceEndsAt65535()
{
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(qint64, lastIndex);
    QFETCH(int, lastAddress);
    AddressPolicy policy;
    policy.start = quint16(start);
    policy.step = step;
    QCOMPARE(policy.addressAt(0), std::optional<quint16>(quint16(start)));
    QCOMPARE(policy.addressAt(lastIndex), std::optional<quint16>(quint16(lastAddress)));
    QCOMPARE(policy.addressAt(lastIndex + 1), std::nullopt);
    QCOMPARE(policy.addressAt(-1), std::nullopt);
}

// A pool only keeps where a policy has got to in an address space; the
// module file is no part of it (a copy of the file is the same product).
void StationSetupTest::poolNamesKeepPoliciesApart()
{
    AddressPolicy sequence;
    QCOMPARE(sequence.poolPolicy(), QStringLiteral("seq:1+1"));
    QCOMPARE(sequence.poolName(QString()), QStringLiteral("/seq:1+1"));
    sequence.start = 500;
    sequence.step = 2;
    QCOMPARE(sequence.poolName(QString()), QStringLiteral("/seq:500+2"));
    QCOMPARE(sequence.poolName("meters"), QStringLiteral("meters/seq:500+2"));

    AddressPolicy typed;
    typed.kind = AddressPolicy::Kind::PerUnit;
    QCOMPARE(typed.poolName(QString()), QStringLiteral("/typed"));
    QCOMPARE(typed.addressAt(0), std::nullopt);

    AddressPolicy list;
    list.kind = AddressPolicy::Kind::List;
    list.list = {7, 3, 9};
    QVERIFY(QRegularExpression("^/list:[0-9a-f]{12}$").match(list.poolName(QString())).hasMatch());
    QCOMPARE(list.addressAt(1), std::optional<quint16>(3));
    QCOMPARE(list.addressAt(3), std::nullopt);
}

// A list opened and saved again by a spreadsheet is the same pool; the same
// addresses in another order are not.
void StationSetupTest::listPoolIsItsAddressesNotItsBytes()
{
    QString error;
    AddressPolicy plain;
    plain.kind = AddressPolicy::Kind::List;
    plain.list = parseAddressList("7\n3\n9\n", &error);
    AddressPolicy resaved = plain;
    resaved.list = parseAddressList("\xEF\xBB\xBF" "address\r\n7\r\n3\r\n9\r\n\r\n", &error);
    AddressPolicy reordered = plain;
    reordered.list = parseAddressList("3\n7\n9\n", &error);
    QCOMPARE(resaved.poolPolicy(), plain.poolPolicy());
    QVERIFY(reordered.poolPolicy() != plain.poolPolicy());
}

void StationSetupTest::addressSpaceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("the store's own") << QString() << true;
    QTest::newRow("product") << "meter-2026_b.1" << true;
    QTest::newRow("64 characters") << QString(64, QLatin1Char('a')) << true;
    QTest::newRow("65 characters") << QString(65, QLatin1Char('a')) << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("space") << "line 2" << false;
    QTest::newRow("file name with hash") << "product-a.ini#seq:1+1" << false;
}

void StationSetupTest::addressSpaceNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QString error;
    QCOMPARE(isValidAddressSpace(name, &error), valid);
    QCOMPARE(error.isEmpty(), valid);
}

void StationSetupTest::addressListsRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Addresses>("addresses");
    QTest::newRow("one a line") << QByteArray("10\n11\n65535") << Addresses{10, 11, 65535};
    QTest::newRow("CRLF, BOM, blank lines") << QByteArray("\xEF\xBB\xBF" "\r\n5\r\n\r\n6\r\n  \r\n")
                                            << Addresses{5, 6};
    QTest::newRow("first column with header")
        << QByteArray("地址,产品,备注\n1,A,\"x, y\"\n2,B,\n") << Addresses{1, 2};
    QTest::newRow("quoted, semicolons, tabs") << QByteArray("\"address\";\"x\"\n\"300\";a\n301\tb\n")
                                              << Addresses{300, 301};
    QTest::newRow("header after blank lines") << QByteArray("\n\nAddress\n9\n") << Addresses{9};
}

void StationSetupTest::addressListsRead()
{
    QFETCH(QByteArray, content);
    QFETCH(Addresses, addresses);
    QString error;
    QCOMPARE(parseAddressList(content, &error), addresses);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void StationSetupTest::addressListsRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    QTest::newRow("zero") << QByteArray("1\n\n0\n") << QStringLiteral("第 3 行：“0”不是 1 到 65535 之间的地址");
    QTest::newRow("too large") << QByteArray("address\n65536\n")
                               << QStringLiteral("第 2 行：“65536”不是 1 到 65535 之间的地址");
    QTest::newRow("not a number") << QByteArray("1\n2\n3a\n") << QStringLiteral("第 3 行：“3a”不是 1 到 65535 之间的地址");
    QTest::newRow("second header") << QByteArray("address\nsecond\n")
                                   << QStringLiteral("第 2 行：“second”不是 1 到 65535 之间的地址");
    QTest::newRow("negative") << QByteArray("-4\n") << QStringLiteral("第 1 行：“-4”不是 1 到 65535 之间的地址");
    QTest::newRow("duplicate") << QByteArray("addr\r\n8\r\n9\r\n8\r\n")
                               << QStringLiteral("第 4 行：地址 8 与第 2 行重复");
    QTest::newRow("header only") << QByteArray("\xEF\xBB\xBF" "address\r\n") << QStringLiteral("没有任何地址");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("没有任何地址");
}

void StationSetupTest::addressListsRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QString error;
    QCOMPARE(parseAddressList(content, &error), Addresses{});
    QCOMPARE(error, problem);
}

void StationSetupTest::unreadableAddressListNamed()
{
    QTemporaryDir folder;
    QString error;
    const QString missing = folder.filePath("missing.csv");
    QCOMPARE(readAddressList(missing, &error), Addresses{});
    QVERIFY2(error.contains(missing), qPrintable(error));

    QFile file(folder.filePath("list.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("address\n1\n1\n");
    file.close();
    QCOMPARE(readAddressList(file.fileName(), &error), Addresses{});
    QVERIFY2(error.contains(file.fileName()) && error.contains("第 3 行"), qPrintable(error));

    // What is no regular file is refused before it is read: a pipe without
    // a writer would block, a device may never end.
    QStringList notFiles{folder.path()};
#ifdef Q_OS_UNIX
    const QString fifo = folder.filePath("list.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    notFiles << fifo << QStringLiteral("/dev/zero");
#endif
    for (const QString& path : notFiles) {
        QCOMPARE(readAddressList(path, &error), Addresses{});
        QVERIFY2(error.contains("不是普通文件"), qPrintable(error));
    }
    QFile huge(folder.filePath("huge.csv"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(largestAddressListBytes + 1));
    huge.close();
    QCOMPARE(readAddressList(huge.fileName(), &error), Addresses{});
    QVERIFY2(error.contains("太大"), qPrintable(error));
}

void StationSetupTest::numberLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<quint8>>("numbers");
    QTest::newRow("empty: any") << "  " << true << QList<quint8>{};
    QTest::newRow("several") << "18, 19,0x1A ,255,0" << true << QList<quint8>{18, 19, 26, 255, 0};
    QTest::newRow("too large") << "18,256" << false << QList<quint8>{};
    QTest::newRow("empty item") << "18,,19" << false << QList<quint8>{};
    QTest::newRow("word") << "eighteen" << false << QList<quint8>{};
    QTest::newRow("negative") << "-1" << false << QList<quint8>{};
}

void StationSetupTest::numberLists()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QList<quint8>, numbers);
    QString error;
    const std::optional<QList<quint8>> read = parseNumberList(text, &error);
    QCOMPARE(read.has_value(), accepted);
    if (accepted)
        QCOMPARE(*read, numbers);
    else
        QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(StationSetupTest)
#include "test_station_setup.moc"
