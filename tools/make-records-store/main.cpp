// Writes a records store of realistic size for trying the records view, its
// screenshot and its measurements.
//
// Usage: make-records-store FILE [--rows N] [--days D] [--seed S]
#include "sample_records.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

// Turns the command line into a SampleRecordsPlan, has writeSampleRecords fill the store, and
// prints the time taken. Exit code 2 means unusable arguments, 1 a failed write.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a new SQLite records store of sample units ending now."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the records file to make (replaced)"));
    parser.addOption({QStringLiteral("rows"), QStringLiteral("how many attempts (default 5000)"), QStringLiteral("N"), QStringLiteral("5000")});
    parser.addOption({QStringLiteral("days"), QStringLiteral("over how many days (default 2)"), QStringLiteral("D"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("the random seed (default 27)"), QStringLiteral("S"), QStringLiteral("27")});
    parser.process(app);
    // showHelp ends the process, so first() below has exactly one argument to take.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    // The plan's end stays at its default, the moment of construction; the same seed therefore
    // repeats the random draws but not the times.
    SampleRecordsPlan plan;
    plan.rows = parser.value(QStringLiteral("rows")).toLongLong();
    plan.days = parser.value(QStringLiteral("days")).toInt();
    plan.seed = parser.value(QStringLiteral("seed")).toUInt();
    // Text that is not a number converts to 0, so "--rows abc" is also turned away here.
    if (plan.rows <= 0 || plan.days <= 0) {
        std::fprintf(stderr, "make-records-store: --rows and --days must be positive\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    QString error;
    // Any store already at FILE is emptied or replaced before the rows go in.
    if (!writeSampleRecords(parser.positionalArguments().first(), plan, &error)) {
        std::fprintf(stderr, "make-records-store: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld rows in %lld ms\n", plan.rows, clock.elapsed());
    return 0;
}
