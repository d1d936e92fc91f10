// The station's default records on Windows: one store for the PC under
// %ProgramData%, its folder made by the first station that needs it. (That
// folder also lets Users modify what is in it; Wine keeps no access lists,
// so that part is for real Windows.) Run under Wine.
#include "system/operating_system.h"
#include "records/record_store.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class MachineDataFolderTest : public QObject {
    Q_OBJECT

    QTemporaryDir programData_;

private slots:
    void initTestCase()
    {
        QVERIFY(programData_.isValid());
        qputenv("ProgramData", QDir::toNativeSeparators(programData_.path()).toLocal8Bit());
        qunsetenv("CARRIER_STATION_RECORDS");
    }

    void theFirstStationMakesThePcsStoreInProgramData()
    {
        const QString expected = programData_.filePath(QStringLiteral("carrier-config/station-records.sqlite"));
        QCOMPARE(QDir::cleanPath(defaultRecordsPath()), QDir::cleanPath(expected));
        QVERIFY(!QFileInfo::exists(machineDataFolder()));
        std::unique_ptr<RecordStore> store = createRecordStore(QString(), QStringLiteral("machine-records"));
        QString error;
        QVERIFY2(store->open(&error), qPrintable(error));
        store.reset();
        QVERIFY(QFileInfo(machineDataFolder()).isDir());
        QVERIFY(QFileInfo(expected).isFile());
    }
};

QTEST_GUILESS_MAIN(MachineDataFolderTest)
#include "test_machine_data_folder.moc"
