// Builds the controls of the main window in their places, captions, fonts
// and initial states.
#include "config_window/cached_group_box.h"
#include "config_window/clickable_label.h"
#include "config_window/frm_main.h"
#include "config_window/program_icon.h"
#include "config_window/twips.h"
#include "config_window/window_fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTimer>

namespace {

// The 30 trailing spaces are part of the title, so code that looks for the window by its exact
// title must include them.
const QString windowCaption = QStringLiteral("载波模块参数配置 （VORLIX V1.0）") + QString(30, QLatin1Char(' '));

// Positions and sizes in the builders are in twips, which twips() and twipsRect() turn into pixels
// at 15 to the pixel: a list's 1095 becomes the 73 pixels named below, and this width becomes 671.
constexpr int windowWidth = 10065;
// The lowest frame, Frame4, ends at 4800 + 1260 = 6060, which leaves 120 twips free beneath it.
constexpr int clientHeight = 6180;   // room for the monitor frame above the status bar
constexpr int buttonHeight = 375;
constexpr int labelHeight = 255;
constexpr int listHeight = 300;

// Coordinates count from the widget's own parent, not from the window. The pointer comes back with
// its own type, so a caller can create, place and store a control in one expression without a
// cast.
template <typename Widget>
Widget* place(Widget* widget, const QString& name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(twipsRect(left, top, width, height));
    return widget;
}

// Plain text format keeps Qt from reading markup into a text set later, so characters such as "<"
// appear as they are.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top,
                  int width, int height = labelHeight)
{
    auto* label = place(new QLabel(text, parent), name, left, top, width, height);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                        int top, int width, int height = buttonHeight)
{
    return place(new QPushButton(caption, parent), name, left, top, width, height);
}

// The lists are only 73 pixels wide: a narrower drop-down button leaves
// their edit field room for texts such as "113.2KHz".
class NarrowListStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the style it is given. A new instance made by name is handed
    // over, because passing QApplication::style() itself would take the application's style away
    // from it.
    NarrowListStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    // Whatever width the arrow loses, the edit field gains, so the two stay edge to edge. With an
    // arrow of 20 pixels, gained is 6: the arrow's left edge and the field's right edge both move
    // 6 pixels to the right. Other parts of the list and other controls keep the base style's
    // rectangle.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control != CC_ComboBox)
            return rect;
        const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
        // An arrow already at or below the limit gives 0 here; without the clamp a narrower one
        // would be widened and the field would shrink.
        const int gained = qMax(0, arrow.width() - arrowWidth);
        if (sub == SC_ComboBoxArrow)
            rect.setLeft(rect.left() + gained);
        else if (sub == SC_ComboBoxEditField)
            rect.setRight(rect.right() + gained);
        return rect;
    }

private:
    // Pixels, not twips, since the style's rectangles are in pixels.
    static constexpr int arrowWidth = 14;
};

// One style object serves all lists. QWidget::setStyle does not take ownership, so the style is
// parented to the application, which deletes it at its end. The first call needs a living
// QApplication, both for that parent and for the name of the base style.
QStyle* narrowListStyle()
{
    static QStyle* style = [] {
        auto* created = new NarrowListStyle;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

// The serif face slightly condensed, so the lists' texts fit their fields.
QFont listFont()
{
    QFont font = songFont(9);
    font.setStretch(90);
    return font;
}

// Returns an editable list that has no entries yet, only its opening text.
QComboBox* makeList(QWidget* parent, const QString& name, const QString& text, int left, int top,
                    int width)
{
    auto* list = place(new QComboBox(parent), name, left, top, width, listHeight);
    list->setStyle(narrowListStyle());
    list->setFont(listFont());
    // Has to come before the lines below: lineEdit() is null and setEditText() has no effect until
    // the list is editable.
    list->setEditable(true);
    // By default, pressing Enter would add the typed text to the entries.
    list->setInsertPolicy(QComboBox::NoInsert);
    // A typed text stays as typed: leaving the field must not swap it for a
    // matching entry or report a choice from the list.
    QObject::disconnect(list->lineEdit(), &QLineEdit::editingFinished, list, nullptr);
    // Nothing is connected to the new list yet, so no change handler runs for this text and no
    // parameter code is derived from it here.
    list->setEditText(text);
    return list;
}

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& caption, int left,
                     int top, int width, int height)
{
    return place(new CachedGroupBox(caption, parent), name, left, top, width, height);
}

// Needs no geometry because it stays out of sight. The explicit hide() matters: a child that was
// not hidden itself would appear together with its parent.
QLineEdit* makeHiddenText(QWidget* parent, const QString& name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->hide();
    return field;
}

QLabel* makeHiddenLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->hide();
    return label;
}

// The item joins no QActionGroup, so Qt does not untick its neighbours when it is chosen; keeping
// a single tick per menu is left to the code that handles the click.
QAction* makeItem(QMenu* menu, const QString& name, const QString& caption, bool checked = false)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setCheckable(true);
    item->setChecked(checked);
    return item;
}

// Gives names in the form of an array item: "mnuCom" and 3 become "mnuCom(3)".
QString indexed(const char* name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

} // namespace

// The order of the steps counts. Frames are made first because siblings created later lie on top,
// and because buildEditor and buildMonitor use Frame2 and Frame4 as parents. The window's size is
// fixed last, when its menu bar and status bar exist.
void FrmMain::buildControls()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(windowCaption);
    setWindowIcon(programIcon());
    setFont(songFont(9));

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("clientArea"));
    area->setFixedSize(twips(windowWidth), twips(clientHeight));
    setCentralWidget(area);

    // Frames first, so the controls placed over them stay on top.
    Frame5 = makeFrame(area, QStringLiteral("Frame5"), QString(), 480, 600, 3015, 4095);
    Label26 = makeLabel(Frame5, QStringLiteral("Label26"), QStringLiteral("串口波特率："), 360, 240, 1095);
    Combo1 = makeList(Frame5, QStringLiteral("Combo1"), QStringLiteral("1200"), 1680, 240, 855);

    // Lies within Frame5's area but is a child of the client area, so its position counts from
    // there; being created after Frame5 keeps it visible.
    Frame6 = makeFrame(area, QStringLiteral("Frame6"), QStringLiteral("当前配置"), 720, 1200, 2535, 2535);
    struct Row { QLabel** caption; const char* name; const char* text; int top; int valueIndex; };
    // Rows run from top to bottom as seen, while the last number picks the Label25 item that shows
    // the value. The two orders differ: the second row uses Label25(7) and the third Label25(1),
    // so moving a row must not renumber it.
    const Row rows[] = {
        {&Label4, "Label4", "传输类型", 330, 0},    {&Label2, "Label2", "类型长度", 600, 7},
        {&Label9, "Label9", "线上波特率", 840, 1},  {&Label10, "Label10", "串口波特率", 1120, 2},
        {&Label13, "Label13", "频　　点", 1395, 3}, {&Label21, "Label21", "模块地址", 1632, 4},
        {&Label22, "Label22", "硬　件　号", 1890, 5}, {&Label24, "Label24", "软件版本", 2160, 6},
    };
    for (const Row& row : rows) {
        *row.caption = makeLabel(Frame6, QLatin1String(row.name), QString::fromUtf8(row.text), 120, row.top, 1095);
        Label25[row.valueIndex] = makeLabel(Frame6, indexed("Label25", row.valueIndex), QString(), 1320, row.top, 975);
    }

    Frame1 = makeFrame(area, QStringLiteral("Frame1(0)"), QStringLiteral("参数设置"), 3840, 600, 5775, 4095);
    Frame1->setFont(songFont(12));
    // Labels inside Frame1 would otherwise inherit the larger font just set on it.
    const QFont captionFont = songFont(10.5);
    Label3 = makeLabel(Frame1, QStringLiteral("Label3(0)"), QStringLiteral("线上波特率"), 3120, 720, 1095);
    Label6 = makeLabel(Frame1, QStringLiteral("Label6"), QStringLiteral("串口波特率"), 3120, 1200, 1095);
    Label7 = makeLabel(Frame1, QStringLiteral("Label7"), QStringLiteral("频　　　点"), 3120, 1680, 1095);
    Label8 = makeLabel(Frame1, QStringLiteral("Label8"), QStringLiteral("模块地址"), 3120, 2160, 1095);
    Label28 = makeLabel(Frame1, QStringLiteral("Label28"), QStringLiteral("参数保存路径设置："), 240, 2880, 1815);
    for (QLabel* caption : {Label3, Label6, Label7, Label8, Label28})
        caption->setFont(captionFont);

    Frame2 = makeFrame(area, QStringLiteral("Frame2"), QStringLiteral("传输类型"), 3960, 1320, 2775, 1455);
    Frame2->setFont(songFont(9));
    Frame4 = makeFrame(area, QStringLiteral("Frame4"), QStringLiteral("监视窗口"), 480, 4800, 9135, 1260);

    buildEditor(area);
    buildMonitor(Frame4);

    Command7 = makeButton(area, QStringLiteral("Command7"), QStringLiteral("打开串口"), 480, 120, 1095);
    Command4 = makeButton(area, QStringLiteral("Command4"), QStringLiteral("自动搜索"), 2040, 120, 975);
    Command5 = makeButton(area, QStringLiteral("Command5"), QStringLiteral("退出"), 8760, 120, 855);
    lick = makeButton(area, QStringLiteral("lick"), QStringLiteral("读取参数"), 720, 4200, 1095);
    Command2 = makeButton(area, QStringLiteral("Command2"), QStringLiteral("参数导入"), 2160, 4200, 1095);
    Command6 = makeButton(area, QStringLiteral("Command6"), QStringLiteral("打开设置"), 3960, 4200, 975);
    Command3 = makeButton(area, QStringLiteral("Command3"), QStringLiteral("文件导入"), 5040, 4200, 975);
    Command8 = makeButton(area, QStringLiteral("Command8"), QStringLiteral("保存设置"), 6120, 4200, 975);
    Command10 = makeButton(area, QStringLiteral("Command10"), QStringLiteral("锁定"), 7320, 4200, 735);
    Command1 = makeButton(area, QStringLiteral("Command1"), QStringLiteral("写器件"), 8280, 4200, 1215);
    // Shares its top with Text2, which ends at 6000 + 1695 = 7695, so a gap of 225 twips remains
    // between the path and this button.
    Command9 = makeButton(area, QStringLiteral("Command9"), QStringLiteral("..."), 7920, 3480, 495, 255);
    // Search, write and parameter import start disabled, in step with Label23's opening text,
    // which asks for the port to be opened first.
    Command4->setEnabled(false);
    Command1->setEnabled(false);
    Command2->setEnabled(false);

    txtResponse = makeHiddenText(area, QStringLiteral("txtResponse"));
    Text3 = makeHiddenText(area, QStringLiteral("Text3"));
    Text9 = makeHiddenText(area, QStringLiteral("Text9"));
    Text4 = makeHiddenText(area, QStringLiteral("Text4"));
    Text5 = makeHiddenText(area, QStringLiteral("Text5"));
    Label12 = makeHiddenLabel(area, QStringLiteral("Label12"), QStringLiteral("Label12"));
    // Starts as "0", while the other hidden labels start with their own names as text.
    Label16 = makeHiddenLabel(area, QStringLiteral("Label16"), QStringLiteral("0"));
    Label27 = makeHiddenLabel(area, QStringLiteral("Label27"), QStringLiteral("Label27"));
    Label29 = makeHiddenLabel(area, QStringLiteral("Label29"), QStringLiteral("Label29"));

    buildMenus();
    buildStatusBar();
    adoptClocks();
    // The size hint covers the menu bar, the fixed client area and the status bar; taken any
    // earlier it would miss the bars.
    setFixedSize(sizeHint());
}

// Combo6 and Combo7 are placed relative to Frame2, the rest relative to the client area. The rows
// still meet: Combo6 lies at 1320 + 360 = 1680, the top of Option1, and Combo7 at 1320 + 960 =
// 2280, the top of Option2.
void FrmMain::buildEditor(QWidget* area)
{
    Combo6 = makeList(Frame2, QStringLiteral("Combo6"), QStringLiteral("8个字节"), 1560, 360, 1095);
    Combo7 = makeList(Frame2, QStringLiteral("Combo7"), QStringLiteral("32个字节"), 1560, 960, 1095);
    Option1 = place(new QRadioButton(QStringLiteral("定字节长度"), area), QStringLiteral("Option1"), 4200, 1680, 1215, 255);
    Option2 = place(new QRadioButton(QStringLiteral("定帧长度"), area), QStringLiteral("Option2"), 4200, 2280, 1095, 255);
    // The two radio buttons share a parent, so Qt makes them exclusive: checking one clears the
    // other.
    Option2->setChecked(true);
    Combo3 = makeList(area, QStringLiteral("Combo3"), QStringLiteral("300Bps"), 8160, 1320, 1095);
    Combo4 = makeList(area, QStringLiteral("Combo4"), QStringLiteral("1200Bps"), 8160, 1800, 1095);
    Combo5 = makeList(area, QStringLiteral("Combo5"), QStringLiteral("113.2KHz"), 8160, 2280, 1095);
    // Disabling stops only the operator; Command3_Click still loads a frequency into the list
    // through setListText.
    Combo5->setEnabled(false);
    DA_Address = place(new QLineEdit(QStringLiteral("1"), area), QStringLiteral("DA_Address"), 8160, 2745, 1095, 270);
    Text2 = place(new QLineEdit(area), QStringLiteral("Text2"), 6000, 3480, 1695, 270);
    // The folder is not typed here: Command9_Click writes the chosen one, and mnuHelpSel_Click
    // reads it back to find the instructions document.
    Text2->setReadOnly(true);
    Text2->setEnabled(false);
}

void FrmMain::buildMonitor(QWidget* frame)
{
    // Shares space with the packet line Label11, which covers 240 to 495 from the top while this
    // one covers 120 to 495. Hence the reply lines are hidden below while this notice shows.
    Label23 = makeLabel(frame, QStringLiteral("Label23"), QStringLiteral("通信失败，请先打开串口"), 2160, 120, 3495, 375);
    Label23->setFont(songFont(14.25, true));
    Label23->setStyleSheet(QStringLiteral("color: rgb(255, 128, 0); background: transparent;"));
    Label11 = makeLabel(frame, QStringLiteral("Label11"), QStringLiteral("完整数据包："), 120, 240, 8775);
    Label17 = makeLabel(frame, QStringLiteral("Label17"), QString(), 120, 480, 1935);
    Label30 = makeLabel(frame, QStringLiteral("Label30"), QString(), 2520, 480, 1815);
    Label31 = makeLabel(frame, QStringLiteral("Label31"), QString(), 4320, 480, 2055);
    Label32 = makeLabel(frame, QStringLiteral("Label32"), QString(), 120, 720, 2175);
    Label18 = makeLabel(frame, QStringLiteral("Label18"), QString(), 2520, 720, 1335);
    Label20 = makeLabel(frame, QStringLiteral("Label20"), QString(), 4320, 720, 1095);
    for (QLabel* line : {Label11, Label17, Label30, Label31, Label32, Label18, Label20})
        line->hide();
    // Carries short notices such as the locked and unlocked messages of Command10_Click.
    Label33 = makeLabel(frame, QStringLiteral("Label33"), QString(), 1080, 960, 4935);
    Label33->setFont(songFont(10.5));
    Label33->setStyleSheet(QStringLiteral("color: blue;"));

    Picture1 = place(new ClickableLabel(frame), QStringLiteral("Picture1"), 6698, 480, 2415, 735);
    Picture1->setPixmap(QPixmap(QStringLiteral(":/logo.png")));
    // Stretches the picture to the label's 161 by 49 pixels, whatever its own proportions.
    Picture1->setScaledContents(true);
    Picture1->setCursor(Qt::PointingHandCursor);
    Picture1->setAccessibleName(QStringLiteral("Picture1"));
    Picture1->setAccessibleDescription(QStringLiteral("Opens the maker's web page"));
}

// The opening ticks describe one complete setting: Com 1, 1200 baud, 8 data bits, no parity and 1
// stop bit, with the same rate as Combo1's opening text. An "&" in a caption marks its shortcut
// key and stays in the action's text, so a caption is no plain number to parse.
void FrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    mnuSettings = bar->addMenu(QStringLiteral("&串口设置"));
    mnuSettings->setObjectName(QStringLiteral("mnuSettings"));

    mnuPort = mnuSettings->addMenu(QStringLiteral("&串口"));
    mnuPort->setObjectName(QStringLiteral("mnuPort"));
    for (int n = 1; n <= 4; ++n)
        mnuCom[n] = makeItem(mnuPort, indexed("mnuCom", n), QStringLiteral("Com &%1").arg(n), n == 1);

    mnuSpeed = mnuSettings->addMenu(QStringLiteral("&波特率"));
    mnuSpeed->setObjectName(QStringLiteral("mnuSpeed"));
    // The position in this table is the index of the item. A new rate also needs a larger
    // mnuSpeedSel array and loop bound, and one inserted in the middle shifts the indices after
    // it, including the 3 ticked at start.
    const char* speeds[] = {"11&0", "&300", "&600", "&1,200", "&2,400", "&9,600", "14,400",
                            "19,200", "28,800", "3&8,400", "56,000", "128,000", "256,000"};
    for (int i = 0; i < 13; ++i)
        mnuSpeedSel[i] = makeItem(mnuSpeed, indexed("mnuSpeedSel", i), QLatin1String(speeds[i]), i == 3);

    mnuDataB = mnuSettings->addMenu(QStringLiteral("&数据位"));
    mnuDataB->setObjectName(QStringLiteral("mnuDataB"));
    // The index is the number of data bits itself, so items 0 to 3 of the array stay null and code
    // that walks it must start at 4. In the same way mnuCom starts at 1.
    for (int i = 4; i <= 8; ++i)
        mnuDataBSel[i] = makeItem(mnuDataB, indexed("mnuDataBSel", i), QStringLiteral("&%1").arg(i), i == 8);

    mnuParity = mnuSettings->addMenu(QStringLiteral("&校验位"));
    mnuParity->setObjectName(QStringLiteral("mnuParity"));
    const char* parities[] = {"&Even", "&Mark", "&None", "&Odd", "&Space"};
    for (int i = 0; i < 5; ++i)
        mnuParitySel[i] = makeItem(mnuParity, indexed("mnuParitySel", i), QLatin1String(parities[i]), i == 2);

    mnuStop = mnuSettings->addMenu(QStringLiteral("&停止位"));
    mnuStop->setObjectName(QStringLiteral("mnuStop"));
    const char* stops[] = {"&1", "1.&5", "&2"};
    for (int i = 0; i < 3; ++i)
        mnuStopSel[i] = makeItem(mnuStop, indexed("mnuStopSel", i), QLatin1String(stops[i]), i == 0);

    // An action placed directly on the bar, so a click acts at once instead of opening a menu.
    mnuConnect = bar->addAction(QStringLiteral("&连接"));
    mnuConnect->setObjectName(QStringLiteral("mnuConnect"));

    mnuHelp = bar->addMenu(QStringLiteral("&帮助"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    // Help items are commands rather than settings, so they bypass makeItem and carry no tick.
    mnuHelpSel[0] = mnuHelp->addAction(QStringLiteral("&测试说明"));
    mnuHelpSel[0]->setObjectName(indexed("mnuHelpSel", 0));
    mnuHelpSel[1] = mnuHelp->addAction(QStringLiteral("&关于我们"));
    mnuHelpSel[1]->setObjectName(indexed("mnuHelpSel", 1));
}

void FrmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(twips(375));
    // Adds up to 9510 twips, 634 of the window's 671 pixels, leaving the rest for the spacing
    // between panels.
    const int widths[6] = {1550, 1000, 1200, 800, 1000, 3960};
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusBar1.Panel%1").arg(i + 1));
        panel->setTextFormat(Qt::PlainText);
        panel->setFixedWidth(twips(widths[i]));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
        panels_[i] = panel;
    }
    // Array index 4 is panel 5 in the numbering used by panelText and setPanelText.
    panels_[4]->setText(QStringLiteral("载波模块"));
}

// The clocks are the session's; the window keeps its names for them.
void FrmMain::adoptClocks()
{
    // These pointers do not own the timers: stopping or restarting one here acts on the session's
    // own clock, and deleting one would break the session.
    Timer2 = &session_.searchClock();
    Timer3 = &session_.writeWindow();
    Timer4 = &session_.replyTimeout();
}

// Panel 1 is panels_[0] and panel 6 is panels_[5]; a number outside that range reads as an empty
// text. The panels exist only once buildStatusBar has run.
QString FrmMain::panelText(int panel) const
{
    return panel >= 1 && panel <= 6 ? panels_[panel - 1]->text() : QString();
}

// A number outside 1 to 6 is ignored without notice.
void FrmMain::setPanelText(int panel, const QString& text)
{
    if (panel >= 1 && panel <= 6)
        panels_[panel - 1]->setText(text);
}
