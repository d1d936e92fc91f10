// A file written for a person (a report, a CSV export) is there whole or not
// at all, and a failed write is said: a full disk, a file-size limit, a
// device that takes nothing more.
#include "ini/whole_file.h"
#include "support/file_size_limit.h"
#include "support/full_device.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

class WholeFileTest : public QObject {
    Q_OBJECT

private slots:
    void writtenWhole();
    void fullDiskLeavesNoPart_data();
    void fullDiskLeavesNoPart();
    void deviceIsWrittenNotReplaced();
};

void WholeFileTest::writtenWhole()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.html"));
    QString reason;
    QVERIFY2(saveWholeFile(path, "first, longer content", &reason), qPrintable(reason));
    QVERIFY2(saveWholeFile(path, "second", &reason), qPrintable(reason));
    QCOMPARE(contentOf(path), QByteArray("second"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.html")});
}

// Small contents too: a buffer flushed only at the commit must not hide the failure.
void WholeFileTest::fullDiskLeavesNoPart_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("small, new file") << 3000 << false;
    QTest::newRow("small, over an earlier file") << 3000 << true;
    QTest::newRow("large, new file") << 300000 << false;
    QTest::newRow("large, over an earlier file") << 300000 << true;
}

void WholeFileTest::fullDiskLeavesNoPart()
{
    QFETCH(int, size);
    QFETCH(bool, earlierFile);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("records.csv"));
    const QByteArray earlier("the earlier export\r\n");
    if (earlierFile)
        QVERIFY(saveWholeFile(path, earlier, nullptr));
    bool saved = true;
    QString reason;
    {
        const FileSizeLimit full{rlim_t(1024)};
        QVERIFY(full.isActive());
        saved = saveWholeFile(path, QByteArray(size, 'x'), &reason);
    }
    QVERIFY(!saved);
    QCOMPARE(reason, systemText(EFBIG));
    QCOMPARE(QFile::exists(path), earlierFile);
    if (earlierFile)
        QCOMPARE(contentOf(path), earlier);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), earlierFile ? 1 : 0);
}

// A name that leads to a device is written into the device, never replaced
// by a file of its own (root may write /dev and would replace /dev/full).
void WholeFileTest::deviceIsWrittenNotReplaced()
{
    QTemporaryDir folder;
    const QString device = fullDevicePath(folder.path());
    if (device.isEmpty())
        QSKIP("no full device to be had here");
    const QString link = folder.filePath(QStringLiteral("report.html"));
    QVERIFY(QFile::link(device, link));
    QString reason;
    QVERIFY(!saveWholeFile(link, QByteArray(100, 'x'), &reason));
    QCOMPARE(reason, systemText(ENOSPC));
    QVERIFY(isCharacterDevice(device));
    QVERIFY(isCharacterDevice(link));

    const QString null = nullDevicePath(folder.path());
    QVERIFY(!null.isEmpty());
    const QString dropped = folder.filePath(QStringLiteral("nothing.csv"));
    QVERIFY(QFile::link(null, dropped));
    QVERIFY2(saveWholeFile(dropped, "taken and dropped", &reason), qPrintable(reason));
    QVERIFY(isCharacterDevice(null));
}

QTEST_GUILESS_MAIN(WholeFileTest)
#include "test_whole_file.moc"
