// The Help menu, the About window and the maker's web page.
#include "config_window/clickable_label.h"
#include "config_window/frm_about.h"
#include "config_window/maker_page.h"
#include "config_window/twips.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString documentName = QStringLiteral("模块地址及参数设置方法.doc");
const QString notice = QStringLiteral("温馨提醒您");

// True when the file could be opened and all three bytes were accepted. The folder must already
// exist, since opening a QFile for writing does not create it.
bool writeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("doc") == 3;
}

// Looks through all top-level widgets, hidden ones included and whatever their parent, so it also
// finds a window that the main window has lost track of.
QList<FrmAbout*> aboutWindows()
{
    QList<FrmAbout*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<FrmAbout*>(widget))
            found << about;
    return found;
}

// Runs the test with another working folder and restores the old one.
class WorkingFolder {
public:
    // The old folder is read in the initializer list, before the body changes it.
    explicit WorkingFolder(const QString& folder) : old_(QDir::currentPath()) { QDir::setCurrent(folder); }
    // A failing QVERIFY or QCOMPARE returns from the test early; the destructor still puts the
    // folder back for the next case.
    ~WorkingFolder() { QDir::setCurrent(old_); }

private:
    QString old_;
};

} // namespace

// Each case gets its own fixture, so neither an About window nor recorded boxes, documents and
// pages pass from one case to the next.
class HelpAboutTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void documentFromTheConfigurationFolder_data();
    void documentFromTheConfigurationFolder();
    void missingDocument_data();
    void missingDocument();
    void documentWithoutApplication();
    void otherIndexesDoNothing();
    void aboutWindowLooks();
    void aboutWindowIsOnlyEverOne();
    void aboutClickHidesAndTheMenuShowsAgain();
    void fourPageClicks();
    void pageWithoutBrowser();

private:
    FrmAbout* showAbout();

    // Null between cases: init fills it and cleanup empties it.
    std::unique_ptr<WindowFixture> fixture;
    // Stays empty for the whole run and serves as a working folder that holds no document.
    QTemporaryDir elsewhere;
};

void HelpAboutTest::init()
{
    fixture = std::make_unique<WindowFixture>();
    QVERIFY(fixture->start());
    fixture->window().show();
    // Drops whatever starting and showing the window recorded, because the cases compare exact
    // counts and whole lists.
    fixture->platform.clear();
}

void HelpAboutTest::cleanup()
{
    // Destroying the window here means the next init never builds a second one while the first is
    // alive.
    fixture.reset();
}

// Goes through the menu entry as a user would and returns the pointer the main window holds. The
// About window is a child of the main window, so the pointer must not be used after cleanup.
FrmAbout* HelpAboutTest::showAbout()
{
    ui(fixture->window()).mnuHelpSel[1]->trigger();
    return fixture->window().aboutWindow();
}

// The odd folder names check that the path reaches the opener as it stands, with no quoting,
// splitting or expansion of blanks, quotes, semicolons or dollar signs.
void HelpAboutTest::documentFromTheConfigurationFolder_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("trailingSeparator");
    QTest::newRow("plain") << "config" << false;
    QTest::newRow("ends with a separator") << "config" << true;
    QTest::newRow("blanks and quotes") << R"(my "module" 's files)" << false;
    QTest::newRow("semicolon, dash, dollar") << "-x; rm -rf $HOME `id`" << true;
}

void HelpAboutTest::documentFromTheConfigurationFolder()
{
    QFETCH(QString, folderName);
    QFETCH(bool, trailingSeparator);
    QTemporaryDir root;
    const QString folder = root.filePath(folderName);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/" + documentName));

    FrmMain& w = fixture->window();
    // Both spellings must give one separator: "config" and "config/" are each expected to open
    // "config/" followed by the document name.
    ui(w).Text2->setText(trailingSeparator ? folder + "/" : folder);
    // The document is not in the working folder, so a lookup relative to it would fail this test.
    WorkingFolder other(elsewhere.path());
    ui(w).mnuHelpSel[0]->trigger();

    // Comparing the whole list also proves that the document was opened once and not twice.
    QCOMPARE(fixture->platform.openedDocuments, QStringList{folder + "/" + documentName});
    QVERIFY(fixture->platform.boxes.isEmpty());
}

void HelpAboutTest::missingDocument_data()
{
    QTest::addColumn<bool>("inProgramFolder");
    QTest::addColumn<bool>("folderOfThatName");
    QTest::newRow("nowhere") << false << false;
    // The program's folder is also the working folder here, so this row fails if the lookup falls
    // back to either of them instead of keeping to the folder in Text2.
    QTest::newRow("only in the program's folder") << true << false;
    // The name exists but is a directory, so a bare check for existence would not be enough.
    QTest::newRow("a folder of that name") << false << true;
}

void HelpAboutTest::missingDocument()
{
    QFETCH(bool, inProgramFolder);
    QFETCH(bool, folderOfThatName);
    QTemporaryDir configFolder;
    if (inProgramFolder)
        QVERIFY(writeFile(fixture->filePath(documentName)));
    if (folderOfThatName)
        QVERIFY(QDir(configFolder.path()).mkdir(documentName));

    ui(fixture->window()).Text2->setText(configFolder.path());
    WorkingFolder other(fixture->programFolder());
    ui(fixture->window()).mnuHelpSel[0]->trigger();

    QVERIFY(fixture->platform.openedDocuments.isEmpty());
    QCOMPARE(fixture->platform.boxes.size(), 1);
    // Spelt out in full because the blanks count: two in front, two after the file name and three
    // at the end.
    QCOMPARE(fixture->platform.boxes[0].text, QStringLiteral("  模块地址及参数设置方法.doc  该文件不存在   "));
    QCOMPARE(fixture->platform.boxes[0].title, notice);
    QCOMPARE(fixture->platform.boxes[0].icon, Platform::Icon::Information);
}

void HelpAboutTest::documentWithoutApplication()
{
    // Text2 is not set in this case, so it relies on the window starting out with the program's
    // folder as its configuration folder.
    const QString path = fixture->programFolder() + "/" + documentName;
    QVERIFY(writeFile(path));
    fixture->platform.openersSucceed = false;
    ui(fixture->window()).mnuHelpSel[0]->trigger();

    // The attempt is recorded even though the opener reports failure, which tells this case apart
    // from a missing document, where nothing is opened.
    QCOMPARE(fixture->platform.openedDocuments, QStringList{path});
    QCOMPARE(fixture->platform.boxes.size(), 1);
    QVERIFY(fixture->platform.boxes[0].text.contains(path));
    QCOMPARE(fixture->platform.boxes[0].title, notice);
    QCOMPARE(fixture->platform.boxes[0].icon, Platform::Icon::Information);
}

void HelpAboutTest::otherIndexesDoNothing()
{
    // With the document in place, an index wrongly handled like 0 would show up as an opened
    // document.
    QVERIFY(writeFile(fixture->programFolder() + "/" + documentName));
    // The handler is called directly with values on both sides of the entries 0 and 1.
    for (int index : {-1, 2, 7})
        fixture->window().mnuHelpSel_Click(index);
    QVERIFY(fixture->platform.boxes.isEmpty());
    QVERIFY(fixture->platform.openedDocuments.isEmpty());
    QVERIFY(!fixture->window().aboutWindow());
    // Catches a window that was created but not stored in the main window, which the check before
    // it would miss.
    QVERIFY(aboutWindows().isEmpty());
}

void HelpAboutTest::aboutWindowLooks()
{
    QVERIFY(!fixture->window().aboutWindow());
    FrmAbout* about = showAbout();
    QVERIFY(about);
    QCOMPARE(about->objectName(), QStringLiteral("frmabout"));
    QVERIFY(about->isVisible());
    QVERIFY(!about->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(about->windowTitle(), QStringLiteral(" 奎朗科技有限公司"));
    QCOMPARE(about->geometry(), twipsRect(4920, 4365, 4680, 2745));
    QVERIFY(!about->windowIcon().isNull());
    QVERIFY(!fixture->window().windowIcon().isNull());

    const Qt::WindowFlags flags = about->windowFlags();
    // Qt::Tool is made up of bits that Popup and Dialog also use, so the masked type has to be
    // compared as a whole; testing for the bits alone would not do.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);  // no task-bar entry
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(about->minimumSize() != about->maximumSize());  // sizable

    auto* name = about->findChild<QLabel*>(QStringLiteral("Label2"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("深圳市奎朗科技有限公司"));
    QCOMPARE(name->geometry(), twipsRect(840, 360, 3375, 255));
    QCOMPARE(name->font().pointSizeF(), 12.0);
    // families() gives the requested names, not the font found, so this holds on machines without
    // that font.
    QCOMPARE(name->font().families().value(0), QStringLiteral("楷体_GB2312"));

    auto* picture = about->findChild<QLabel*>(QStringLiteral("Picture1"));
    QVERIFY(picture);
    QCOMPARE(picture->geometry(), twipsRect(1080, 960, 2415, 800));
    QVERIFY(!picture->pixmap().isNull());

    auto* legal = about->findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(legal);
    QCOMPARE(legal->geometry(), twipsRect(360, 2040, 4215, 255));
    QVERIFY(!legal->text().isEmpty());
    QVERIFY(!legal->text().contains(QLatin1Char('\n')));
    // Measured with the font actually in use, so the result can depend on the fonts installed.
    QVERIFY(legal->fontMetrics().horizontalAdvance(legal->text()) <= legal->width());

    // The main window stays usable.
    QVERIFY(fixture->window().isEnabled());
    QVERIFY(fixture->platform.openedPages.isEmpty());
}

void HelpAboutTest::aboutWindowIsOnlyEverOne()
{
    FrmAbout* first = showAbout();
    FrmAbout* second = showAbout();
    QCOMPARE(second, first);
    QCOMPARE(aboutWindows().size(), 1);
    // Together with the top-level count this shows that the single window belongs to the main
    // window.
    QCOMPARE(fixture->window().findChildren<FrmAbout*>().size(), 1);
}

void HelpAboutTest::aboutClickHidesAndTheMenuShowsAgain()
{
    FrmAbout* about = showAbout();
    // The point lies in the corner, clear of the labels, which open the page when clicked instead
    // of hiding the window.
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(about->isHidden());
    QCOMPARE(fixture->window().aboutWindow(), about);  // hidden, not destroyed
    QVERIFY(fixture->platform.openedPages.isEmpty());

    QCOMPARE(showAbout(), about);
    QVERIFY(about->isVisible());

    // Closing must act like the click and merely hide the window. If it deleted the window, the
    // pointer used in the next lines would dangle.
    QVERIFY(about->close());
    QVERIFY(about->isHidden());
    QCOMPARE(showAbout(), about);
    QVERIFY(about->isVisible());
    QCOMPARE(aboutWindows().size(), 1);
    QVERIFY(fixture->window().isVisible());
}

void HelpAboutTest::fourPageClicks()
{
    const QUrl address(QString::fromUtf8(makerPageAddress));
    QVERIFY(address.isValid());
    QVERIFY(address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));

    // This Picture1 is on the main window; the one in the loop below has the same name but sits in
    // the About window.
    QTest::mouseClick(ui(fixture->window()).Picture1, Qt::LeftButton);
    FrmAbout* about = showAbout();
    for (const char* name : {"Label1", "Label2", "Picture1"}) {
        // Asking for ClickableLabel makes the lookup return null if a plain QLabel carries the
        // name.
        auto* label = about->findChild<ClickableLabel*>(QLatin1String(name));
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY2(about->isVisible(), name);  // a click on a label is not a click on the window
    }
    // One click on the main window and three in the About window make four equal entries, in a
    // list built by count and value.
    QCOMPARE(fixture->platform.openedPages, QList<QUrl>(4, address));
    QVERIFY(fixture->platform.boxes.isEmpty());
}

void HelpAboutTest::pageWithoutBrowser()
{
    fixture->platform.openersSucceed = false;
    QTest::mouseClick(ui(fixture->window()).Picture1, Qt::LeftButton);
    // One entry means the page was tried once and not again after the failure.
    QCOMPARE(fixture->platform.openedPages.size(), 1);
    QCOMPARE(fixture->platform.boxes.size(), 1);
    QVERIFY(fixture->platform.boxes[0].text.contains(QString::fromUtf8(makerPageAddress)));
    QCOMPARE(fixture->platform.boxes[0].title, notice);
    QCOMPARE(fixture->platform.boxes[0].icon, Platform::Icon::Information);
}

QTEST_MAIN(HelpAboutTest)
#include "test_help_about.moc"
