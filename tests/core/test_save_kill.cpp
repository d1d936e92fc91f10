// Saves killed at random moments: the module configuration files and sys.ini
// are always one of the versions a save leaves complete, never a mix of two
// saves, a half-written file or an empty one.
#include "support/test_seed.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// The saver the test kills (tests/helpers/save_probe.cpp), named by CTest.
QString probePath()
{
    return qEnvironmentVariable("CARRIER_SAVE_PROBE");
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files the probe saves into, in the order of its snapshot numbers.
struct SaveFolders {
    QTemporaryDir root;
    QString program = root.filePath("program");
    QString folderA = root.filePath("folder A");
    QString folderB = root.filePath("folder B");
    QString snapshots = root.filePath("snapshots");

    bool create() const
    {
        return root.isValid() && QDir().mkpath(program) && QDir().mkpath(folderA) && QDir().mkpath(folderB)
            && QDir().mkpath(snapshots);
    }
    QStringList arguments() const { return {program, folderA, folderB}; }
    QStringList watched() const
    {
        const QString name = QStringLiteral("Configuration.ini");
        return {QDir(program).filePath("sys.ini"), QDir(program).filePath(name), QDir(folderA).filePath(name),
                QDir(folderB).filePath(name)};
    }
    // Whatever lies in the folders beside the files themselves: a copy the
    // saver had not yet renamed into place when it was killed.
    QStringList strayFiles() const
    {
        QStringList stray;
        for (const QString& folder : {program, folderA, folderB}) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                if (name != "sys.ini" && name != "Configuration.ini" && name != "ports.ini")
                    stray << QDir(folder).filePath(name);
            }
        }
        return stray;
    }
};

} // namespace

class SaveKillTest : public QObject {
    Q_OBJECT
private slots:
    void killedSavesLeaveWholeFiles();
};

void SaveKillTest::killedSavesLeaveWholeFiles()
{
    const QString probe = probePath();
    QVERIFY2(QFileInfo(probe).isExecutable(),
             qPrintable(probe.isEmpty() ? QStringLiteral("CARRIER_SAVE_PROBE names no probe (CTest sets it)") : probe));
    SaveFolders folders;
    QVERIFY(folders.create());
    const QStringList watched = folders.watched();

    // A clean run that stops after each command tells every complete version.
    QProcess recorder;
    recorder.start(probe, folders.arguments() << folders.snapshots);
    QVERIFY(recorder.waitForFinished(30000));
    QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
    QCOMPARE(recorder.exitCode(), 0);
    QList<QSet<QByteArray>> versions(watched.size());
    for (const QFileInfo& snapshot : QDir(folders.snapshots).entryInfoList({"*.ini"}, QDir::Files)) {
        const int n = snapshot.completeBaseName().section('-', 1).toInt();
        versions[n].insert(contentOf(snapshot.filePath()));
    }
    // sys.ini names each of the three folders in turn; the program folder's
    // file has the first start's values and one set of the editor, the
    // others both sets.
    QCOMPARE(versions[0].size(), 3);
    QCOMPARE(versions[1].size(), 2);
    QCOMPARE(versions[2].size(), 2);
    QCOMPARE(versions[3].size(), 2);
    for (const QSet<QByteArray>& complete : versions)
        QVERIFY(!complete.contains(QByteArray()));

    const quint32 seed = testSeed(2024);
    QRandomGenerator random(seed);
    // Each kill costs a start of the probe and the wait before it, about 0.07 s.
    const int kills = qEnvironmentVariableIsSet("CARRIER_SAVE_KILLS")
        ? qEnvironmentVariableIntValue("CARRIER_SAVE_KILLS")
        : 200;
    QElapsedTimer clock;
    clock.start();
    for (int kill = 0; kill < kills; ++kill) {
        QProcess saver;
        saver.start(probe, folders.arguments());
        QVERIFY(saver.waitForReadyRead(10000));
        QThread::usleep(random.bounded(25000));
        saver.kill();
        QVERIFY(saver.waitForFinished(10000));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        for (int n = 0; n < watched.size(); ++n) {
            const QByteArray content = contentOf(watched[n]);
            QVERIFY2(versions[n].contains(content),
                     qPrintable(QStringLiteral("kill %1 (seed %2): %3 is no complete version (%4 bytes):\n%5")
                                    .arg(kill)
                                    .arg(seed)
                                    .arg(watched[n])
                                    .arg(content.size())
                                    .arg(QStringDecoder("GBK").decode(content))));
        }
    }
    qInfo("%d kills in %lld ms", kills, clock.elapsed());

    // A kill between the copy's creation and its rename leaves the copy
    // behind; it is whole too.
    QSet<QByteArray> anyVersion;
    for (const QSet<QByteArray>& complete : versions)
        anyVersion.unite(complete);
    const QStringList stray = folders.strayFiles();
    qInfo("%lld copies left beside the files", qlonglong(stray.size()));
    for (const QString& path : stray)
        QVERIFY2(anyVersion.contains(contentOf(path)), qPrintable(path));
}

QTEST_GUILESS_MAIN(SaveKillTest)
#include "test_save_kill.moc"
