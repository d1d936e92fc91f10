// Inputs the profile store's fuzzer found, kept as known answers.
#include "ini/profile_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class ProfileStoreRegressionsTest : public QObject {
    Q_OBJECT
private slots:
    void refusedWriteCreatesNoFile_data();
    void refusedWriteCreatesNoFile();

private:
    QTemporaryDir folder_;
};

// A write refused for a line break reports failure and leaves no trace, also
// where the file did not exist yet.
void ProfileStoreRegressionsTest::refusedWriteCreatesNoFile_data()
{
    QTest::addColumn<QList<ProfileEntry>>("entries");

    QTest::newRow("section of line breaks, empty key") << QList<ProfileEntry>{{"\n\n\n", "", ""}};
    QTest::newRow("value with a line break") << QList<ProfileEntry>{{"S", "k", "a\r\nb"}};
    QTest::newRow("every entry refused")
        << QList<ProfileEntry>{{"S\r", "k", "v"}, {"S", "k\n", "v"}};
}

void ProfileStoreRegressionsTest::refusedWriteCreatesNoFile()
{
    QFETCH(QList<ProfileEntry>, entries);
    const QString path = folder_.filePath(QStringLiteral("missing.ini"));
    QFile::remove(path);

    if (entries.size() == 1) {
        const ProfileEntry& entry = entries.front();
        QVERIFY(!writeProfileString(entry.section, entry.key, entry.value, path));
    } else {
        QVERIFY(!writeProfileEntries(entries, path));
    }
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(ProfileStoreRegressionsTest)
#include "test_profile_store_regressions.moc"
