// The records as a spreadsheet reads them: the exact bytes of the export,
// and a file written whole or not at all.
#include "records/records_csv.h"
#ifdef Q_OS_UNIX
#include "support/file_size_limit.h"
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {

// The two records are chosen to differ in every way the expected bytes depend on: a read-back
// present or absent, a pass or a refusal, fields with and without characters that need quoting, a
// time offset from UTC or at it. Changing a value here means changing the matching row in
// bytesAsASpreadsheetReadsThem.
QList<StationRecord> twoRecords()
{
    StationRecord pass;
    pass.id = 7;
    // The offset is given in seconds: 8 * 3600 = 28800, which the export writes as +08:00 after
    // the milliseconds .250.
    pass.time = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 0, 250), QTimeZone(8 * 3600));
    pass.station = "line,1";
    pass.lane = 2;
    pass.port = "COM2";
    pass.devicePath = "/dev/ttyUSB1";
    pass.baudRate = 9600;
    pass.address = 4711;
    ModuleState back;
    back[ModuleParameter::Type] = 1;
    back[ModuleParameter::Length] = 32;
    back[ModuleParameter::LineBaud] = 6;
    back[ModuleParameter::SerialBaud] = 4;
    back[ModuleParameter::Frequency] = 12;
    back[ModuleParameter::Address] = 4711;
    pass.readBack = back;
    pass.hardwareNumber = 19;
    pass.softwareVersion = 12;
    pass.fileName = "product \"a\".ini";
    pass.fileHash = "3fa2b1c0d9e8";
    pass.pool = "product \"a\".ini#seq:1+1";
    pass.addressSpace = "meters";
    pass.result = StationRecord::Result::Pass;
    pass.durationMs = 812;

    // No read-back, address, software version or pool is set, so those columns must come out empty
    // rather than as 0. The duration is also left alone, yet its column is expected to hold 0.
    StationRecord refused;
    refused.id = 8;
    refused.time = QDateTime(QDate(2026, 12, 16), QTime(1, 2, 3, 4), QTimeZone::utc());
    refused.station = "工位二";
    refused.lane = 1;
    refused.port = "/dev/ttyS0";
    refused.devicePath = "/dev/ttyS0";
    refused.adapterSerial = "FT1234";
    refused.baudRate = 2400;
    refused.hardwareNumber = 99;
    refused.fileName = "产品.ini";
    refused.fileHash = "000000000000";
    refused.result = StationRecord::Result::Fail;
    refused.reason = StationReason::HardwareRefused;
    // A comma, double quotes and a bare line feed in one field: it must be quoted as a whole, with
    // each inner quote doubled and the line feed kept, while rows end in CR LF.
    refused.reasonText = "硬件编号 99 不在允许范围内, \"18\" 以外\n第二行";
    return {pass, refused};
}

// The marker keeps a file that can't be opened distinct from an empty one in a failed comparison.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class RecordsCsvTest : public QObject {
    Q_OBJECT
private slots:
    void bytesAsASpreadsheetReadsThem();
    void writtenWholeOrNotAtAll();
};

void RecordsCsvTest::bytesAsASpreadsheetReadsThem()
{
    // The first three bytes are the UTF-8 byte order mark. In the second row, the seven commas
    // after "2400," stand for seven empty columns, address through read_address, before hardware
    // number 99.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "id,time,station,lane,port,device_path,adapter_serial,baud_rate,address,type_code,length_code,"
        "line_baud_code,serial_baud_code,frequency_code,read_address,hardware_number,software_version,"
        "configured,file_name,file_hash,pool,result,reason_code,reason_text,duration_ms,address_space\r\n"
        "7,2026-12-16T09:30:00.250+08:00,\"line,1\",2,COM2,/dev/ttyUSB1,,9600,4711,1,32,6,4,12,4711,19,12,1,"
        "\"product \"\"a\"\".ini\",3fa2b1c0d9e8,\"product \"\"a\"\".ini#seq:1+1\",PASS,,,812,meters\r\n"
        "8,2026-12-16T01:02:03.004+00:00,\xE5\xB7\xA5\xE4\xBD\x8D\xE4\xBA\x8C,1,/dev/ttyS0,/dev/ttyS0,FT1234,2400,"
        ",,,,,,,99,,,\xE4\xBA\xA7\xE5\x93\x81.ini,000000000000,,FAIL,hardware-refused,"
        "\"\xE7\xA1\xAC\xE4\xBB\xB6\xE7\xBC\x96\xE5\x8F\xB7 99 \xE4\xB8\x8D\xE5\x9C\xA8\xE5\x85\x81\xE8\xAE\xB8"
        "\xE8\x8C\x83\xE5\x9B\xB4\xE5\x86\x85, \"\"18\"\" \xE4\xBB\xA5\xE5\xA4\x96\n\xE7\xAC\xAC\xE4\xBA\x8C"
        "\xE8\xA1\x8C\",0,\r\n";
    const QByteArray csv = recordsCsv(twoRecords());
    // Printed before the QCOMPARE, which leaves the function on a mismatch and shows byte arrays
    // only as shortened hex.
    if (csv != expected) {
        qInfo("got:\n%s", csv.constData());
        qInfo("expected:\n%s", expected.constData());
    }
    QCOMPARE(csv, expected);
    // No records: the header alone, so a spreadsheet still names the columns.
    QCOMPARE(recordsCsv({}), expected.left(expected.indexOf("\r\n") + 2));
}

void RecordsCsvTest::writtenWholeOrNotAtAll()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("records.csv");
    QString error;
    QVERIFY2(writeRecordsCsv(twoRecords(), path, &error), qPrintable(error));
    QCOMPARE(contentOf(path), recordsCsv(twoRecords()));
    // Written again over a shorter export: the new one whole.
    QVERIFY2(writeRecordsCsv(twoRecords().mid(1), path, &error), qPrintable(error));
    // mid(1) drops the first record, so any bytes left from the longer export would break the
    // equality.
    QCOMPARE(contentOf(path), recordsCsv(twoRecords().mid(1)));

    const QString nowhere = folder.filePath("no-such-folder/records.csv");
    QVERIFY(!writeRecordsCsv(twoRecords(), nowhere, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(nowhere)), qPrintable(error));
    QVERIFY(!QFileInfo::exists(nowhere));
    // Hidden files are listed too, so a temporary file left beside the export would fail here.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"records.csv"});

#ifdef Q_OS_UNIX
    // A full disk: said, and the earlier export stays as it was. The export
    // is small, so that only a checked write notices it.
    const QByteArray earlier = contentOf(path);
    bool written = true;
    {
        // The header row alone is longer than 100 bytes, so no export can fit under this limit.
        const FileSizeLimit full{rlim_t(100)};
        QVERIFY(full.isActive());
        written = writeRecordsCsv(twoRecords(), path, &error);
    }
    QVERIFY(!written);
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    // The earlier export holds one record and the refused write had two, so even a partial
    // replacement would show.
    QCOMPARE(contentOf(path), earlier);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"records.csv"});
#endif
}

QTEST_GUILESS_MAIN(RecordsCsvTest)
#include "test_records_csv.moc"
