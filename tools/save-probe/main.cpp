// Saves without end through the real main window, so that tests can kill it
// in the middle of a save: the editor alternates between two parameter sets,
// and each round runs "保存设置" and "..." (which rewrites sys.ini and saves
// into the chosen folder; the chooser alternates between two folders).
//
//   save-probe <program folder> <folder A> <folder B> [<snapshot folder>]
//
// Prints "started" once the window is up and "saving" once the first round
// (one save into each folder) is done. With a snapshot folder it instead
// runs a few rounds and, after every command, copies the files it writes
// there as <step>-<n>.ini (n: 0 sys.ini, 1..3 Configuration.ini in the
// program folder, A and B), then ends.
#include "main_window/frm_main.h"
#include "platform/platform.h"
#include "serial/pseudo_terminal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>

namespace {

// Answers every question at once; the folder chooser alternates between two.
class ProbePlatform : public Platform {
public:
    ProbePlatform(QString programFolder, QStringList folders)
        : programFolder_(std::move(programFolder)), folders_(std::move(folders))
    {
    }
    void messageBox(const QString&, const QString&, Icon) override {}
    QString chooseFolder(const QString&) override { return folders_[chosen_++ % folders_.size()]; }
    QString chooseOpenFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
    bool openWebPage(const QUrl&) override { return false; }
    void tone(int, int) override {}
    QString programFolder() const override { return programFolder_; }
    void exitProgram(int code) override { std::exit(code); }

private:
    QString programFolder_;
    QStringList folders_;
    int chosen_ = 0;
};

struct EditorValues {
    bool byteLength;
    QString byteLengthText, frameLengthText, lineRate, serialRate, frequency, address;
};

const EditorValues editorSets[2] = {
    {true, QStringLiteral("8个字节"), QStringLiteral("32个字节"), QStringLiteral("100Bps"),
     QStringLiteral("1200Bps"), QStringLiteral("202.9KHz"), QStringLiteral("1")},
    {false, QStringLiteral("16个字节"), QStringLiteral("512个字节"), QStringLiteral("600Bps"),
     QStringLiteral("9600Bps"), QStringLiteral("65.8kHz"), QStringLiteral("65535")},
};

void setEditor(FrmMain& w, const EditorValues& values)
{
    const auto list = [&w](const char* name) { return w.findChild<QComboBox*>(QLatin1String(name)); };
    w.findChild<QRadioButton*>(QLatin1String(values.byteLength ? "Option1" : "Option2"))->setChecked(true);
    w.setListText(list("Combo6"), values.byteLengthText);
    w.setListText(list("Combo7"), values.frameLengthText);
    w.setListText(list("Combo3"), values.lineRate);
    w.setListText(list("Combo4"), values.serialRate);
    w.setListText(list("Combo5"), values.frequency);
    w.findChild<QLineEdit*>(QStringLiteral("DA_Address"))->setText(values.address);
}

// COM1 leads to a line of our own, so that start-up finds a port.
bool writePortsIni(const QString& programFolder, const QString& device)
{
    QFile file(QDir(programFolder).filePath(QStringLiteral("ports.ini")));
    return file.open(QIODevice::WriteOnly)
        && file.write("[ports]\r\nCOM1=" + QFile::encodeName(device) + "\r\n") > 0;
}

class Snapshots {
public:
    Snapshots(QString folder, QStringList watched) : folder_(std::move(folder)), watched_(std::move(watched)) {}
    void take()
    {
        for (int n = 0; n < watched_.size(); ++n)
            QFile::copy(watched_[n], QDir(folder_).filePath(QStringLiteral("%1-%2.ini").arg(step_).arg(n)));
        ++step_;
    }

private:
    QString folder_;
    QStringList watched_;
    int step_ = 0;
};

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fputs("usage: save-probe <program folder> <folder A> <folder B> [<snapshot folder>]\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString programFolder = QString::fromLocal8Bit(argv[1]);
    const QStringList folders{QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};

    PseudoTerminal line;
    if (!line.isValid() || !writePortsIni(programFolder, line.devicePath())) {
        std::fputs("save-probe: no pseudo-terminal for COM1\n", stderr);
        return 1;
    }
    ProbePlatform platform(programFolder, folders);
    FrmMain w(platform);
    if (!w.load())
        return 1;
    say("started");

    const QString fileName = QStringLiteral("Configuration.ini");
    Snapshots snapshots(argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString(),
                        {QDir(programFolder).filePath(QStringLiteral("sys.ini")),
                         QDir(programFolder).filePath(fileName), QDir(folders[0]).filePath(fileName),
                         QDir(folders[1]).filePath(fileName)});
    const bool recording = argc == 5;
    if (recording)
        snapshots.take();
    for (int round = 0; !recording || round < 4; ++round) {
        setEditor(w, editorSets[round % 2]);
        w.Command8_Click();
        if (recording)
            snapshots.take();
        w.Command9_Click();
        if (recording)
            snapshots.take();
        if (round == 1)
            say("saving");
    }
    return 0;
}
