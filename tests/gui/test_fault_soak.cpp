// A long run of reads and writes against the simulated module, each exchange
// with faults of its own drawn at random (the seed is printed; set
// CARRIER_TEST_SEED to change it, CARRIER_SOAK_EXCHANGES for the run's length).
// After every receive event and every exchange the window must stand as it
// should after what happened; at the end no file descriptor may have leaked
// and memory must have stayed flat.
#include "wire/code_tables.h"
#include "wire/hex_text.h"
#include "wire/frame_text.h"
#include "wire/module_frames.h"
#include "module_sim/module_simulator.h"
#include "support/configured_module.h"
#include "support/resident_memory.h"
#include "support/test_seed.h"
#include "support/window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Sends random reads and writes from one window to a simulated module and compares what the window
// shows with a model worked out beside it. Soak draws an Exchange, gives its faults to the
// simulator, clicks the button and then waits for a reply, a time-out or a hang-up. ReceptionCheck
// hangs on the port's onComm signal and follows the same bytes event by event, collecting
// differences that Soak turns into a failure. The model carries text over between exchanges as the
// window does, so its start must be called once for each request, before the event loop runs
// again.
const QString header = QStringLiteral("E1E2E3E4");
// These texts are compared whole, so the full-width spaces at their ends count too.
const QString readShownText = QStringLiteral("读取模块信息成功　以上是模块的返回值　　");
const QString readFailedText = QStringLiteral("　读取模块信息不成功　请改变串口波特率再重试　　");
const QString bytesArrivedText = QStringLiteral("　恭喜。。　通信已成功　　");
const QString writeShownText = QStringLiteral("　写器件成功　以上是模块的返回值　　");
const QString closedText = QStringLiteral("　  串口已经关闭 ！ 　如需下载请再次打开串口 　　");
const QString openedText = QStringLiteral("　 串口已经打开  ！ 　");
const QString advice = QStringLiteral("\r\n\r\n 请检查 模块的正确连接 以及　电路线路 ");
const QString prompt = QStringLiteral("提示");
const QString notice = QStringLiteral("温馨提醒您");
const QString writtenBox = QStringLiteral("   写器件成功    ！");
const QString unconfiguredBox = QStringLiteral("  模块参数未配置，以默认值运行 ！  ");
const QString readTimeOutBox = QStringLiteral(" 读取信息失败  ！") + advice;
const QString writeTimeOutBox = QStringLiteral(" 写器件失败  ！") + advice;
const QString openedBox = QStringLiteral("   温馨提醒您 串口 已经打开 ！   ");
// Just the start of this box is compared, since more text may follow the line break.
const QString lostBoxStart = QStringLiteral("串口1  已断开 .\r\n");
const QString lineSettings = QStringLiteral("9600,n,8,1");
const QString successPanel = QStringLiteral("恭喜..通信成功　串口波特率：9600,n,8,1");
const QString echoLinePrefix = QStringLiteral("完整数据包：");

// The values of "当前配置" as Label25(0) to Label25(7) show them.
QStringList shownValues(const FrmMain& w)
{
    QStringList values;
    for (const QLabel* value : ui(w).Label25)
        values << value->text();
    return values;
}

QStringList decodedValues(const QString& reply)
{
    // Positions count hex digits from 1, so byte n of the frame, counted from 0, starts at digit
    // 2n+1: the type in byte 4 is at 9, the address in bytes 9 and 10 at 19. The length, at 11, is
    // shown last, in Label25(7), and not in frame order.
    return {decodeField(reply, 9, 2),  decodeField(reply, 13, 2), decodeField(reply, 15, 2),
            decodeField(reply, 17, 2), decodeField(reply, 19, 4), decodeField(reply, 63, 2),
            decodeField(reply, 65, 2), decodeField(reply, 11, 2)};
}

QStringList defaultValues(const QString& received)
{
    // Two of the eight are left blank, and the fields at 63 and 65 still come from the received
    // bytes; the others are fixed texts.
    return {QStringLiteral("定帧"), QStringLiteral("300BPS"), QStringLiteral("1200BPS"), QString(), QString(),
            decodeField(received, 63, 2), decodeField(received, 65, 2), QStringLiteral("32字节")};
}

bool looksUnconfigured(const QString& received)
{
    // 68 digits are 34 bytes, and 62 digits the first 31 of them. The last three bytes are not
    // looked at, so a different last byte does not change the answer.
    return received.size() == 68 && received.left(62) == QString(62, u'F');
}

QString boxRecord(const QString& text, const QString& title)
{
    // One string for title and text lets whole lists of boxes be compared and printed at once.
    return title + QStringLiteral(" | ") + text;
}

QStringList boxRecords(const RecordingPlatform& platform)
{
    QStringList records;
    for (const RecordingPlatform::Box& box : platform.boxes)
        records << boxRecord(box.text, box.title);
    return records;
}

QStringList toneRecords(const RecordingPlatform& platform)
{
    QStringList records;
    for (const RecordingPlatform::Tone& tone : platform.tones)
        records << QStringLiteral("%1 Hz %2 ms").arg(tone.frequencyHz).arg(tone.durationMs);
    return records;
}

// What one exchange is: a read or a write, and what the module does wrong.
struct Exchange {
    bool write = false;
    bool unconfigured = false; // the module has lost its parameters before a read
    FaultOptions faults;

    // A hang-up does not count here: the module may answer first and drop the line afterwards.
    bool answered() const { return !faults.silent && faults.dropEvery == 0; }

    QString description() const
    {
        QStringList parts{write ? QStringLiteral("write") : QStringLiteral("read")};
        if (unconfigured)
            parts << QStringLiteral("unconfigured");
        if (faults.fragmentSize)
            parts << QStringLiteral("pieces of %1 bytes %2 ms apart")
                         .arg(faults.fragmentSize)
                         .arg(faults.fragmentGapMs);
        if (faults.dropEvery)
            parts << QStringLiteral("reply dropped");
        if (faults.silent)
            parts << QStringLiteral("silent");
        // Bytes are counted from 1, and 0 means that none is inverted.
        if (faults.corruptByte)
            parts << QStringLiteral("byte %1 inverted").arg(faults.corruptByte);
        if (faults.lastByte.kind == LastReplyByte::Kind::Fixed)
            parts << QStringLiteral("last byte %1").arg(faults.lastByte.fixed, 2, 16, QLatin1Char('0'));
        if (faults.garbageBefore)
            parts << QStringLiteral("%1 garbage bytes first").arg(faults.garbageBefore);
        if (faults.wrongEcho)
            parts << QStringLiteral("wrong echo");
        if (faults.hangUpAfter)
            parts << QStringLiteral("hang-up");
        return parts.join(QStringLiteral(", "));
    }
};

// Mostly pieces close together, which the port joins into one receive event;
// now and then gaps beyond its quiet time, giving a piece an event of its own.
void drawPieces(FaultOptions& faults, QRandomGenerator& random)
{
    if (random.bounded(4) == 0) {
        // Pieces of 9 to 20 bytes, 60 to 89 ms apart, cut a 34-byte reply into two to four pieces.
        // The first piece is long enough to hold the whole 4-byte header.
        faults.fragmentSize = 9 + random.bounded(12);
        faults.fragmentGapMs = 60 + random.bounded(30);
    } else {
        // Pieces of 1 to 20 bytes, at most 10 ms apart.
        faults.fragmentSize = 1 + random.bounded(20);
        faults.fragmentGapMs = random.bounded(11);
    }
}

// The order of the draws matters: the same generator also picks the values of a write, so adding
// or moving a draw changes every later exchange that a given seed produces.
Exchange drawExchange(QRandomGenerator& random)
{
    Exchange e;
    e.write = random.bounded(100) < 45;
    FaultOptions& f = e.faults;
    // The limits share out 100 parts: 30 without a fault, 15 in pieces, 8 dropped, 6 silent, 12
    // with an inverted byte, 10 with garbage first, 8 with a wrong echo, 6 in pieces with an
    // inverted byte and 5 in pieces with a wrong echo.
    const int roll = random.bounded(100);
    if (roll < 30) {
        // a clean exchange
    } else if (roll < 45) {
        drawPieces(f, random);
    } else if (roll < 53) {
        f.dropEvery = 1;
    } else if (roll < 59) {
        f.silent = true;
    } else if (roll < 71) {
        // The range fits the 34 bytes of a read reply. A write echo has 32, so 33 and 34 leave it
        // unchanged and the write is still confirmed.
        f.corruptByte = 1 + random.bounded(34);
    } else if (roll < 81) {
        f.garbageBefore = 1 + random.bounded(6);
    } else if (roll < 89) {
        // This changes nothing in a read, as expectedReply applies it to writes alone.
        f.wrongEcho = true;
    } else if (roll < 95) {
        drawPieces(f, random);
        f.corruptByte = 1 + random.bounded(34);
    } else {
        drawPieces(f, random);
        f.wrongEcho = true;
    }
    // Drawn on top of the other faults, in 25 of 1000 exchanges, so a hang-up can follow a whole
    // reply, a damaged one or none.
    if (random.bounded(1000) < 25)
        f.hangUpAfter = 1;
    // The draw takes place for reads only, because && stops at a write.
    e.unconfigured = !e.write && random.bounded(100) < 4;
    // Modules differ in the last byte of a read reply; the window never looks at it.
    if (!e.write && random.bounded(100) < 30)
        f.lastByte = {LastReplyByte::Kind::Fixed, quint8(random.bounded(256)), 1};
    return e;
}

// What a module with these faults sends for the request, worked out here
// from the frames rather than asked of the simulator.
QByteArray expectedReply(const Exchange& e, const ModuleState& module, const QByteArray& writeRequest)
{
    if (!e.answered())
        return {};
    // A correct answer to a write is the request itself, byte for byte.
    QByteArray frame = e.write ? writeRequest : readReplyFrame(module);
    if (e.write && e.faults.wrongEcho) {
        // Byte 10 is the low half of the address; FF goes round to 00 without touching the high
        // half.
        frame[10] = char(quint8(frame[10]) + 1);
        // The sum is made again over the first 31 bytes, so the echo is consistent in itself and
        // differs from the request only in its content.
        frame[31] = char(checksumOf(frame.left(31)));
    }
    if (!e.write && e.faults.lastByte.kind == LastReplyByte::Kind::Fixed)
        frame.back() = char(e.faults.lastByte.fixed);
    // Comes after the last byte has been set, so with both faults on byte 34 the fixed value is
    // what gets inverted: 2C is sent as D3.
    if (e.faults.corruptByte > 0 && e.faults.corruptByte <= frame.size())
        frame[e.faults.corruptByte - 1] = char(~quint8(frame[e.faults.corruptByte - 1]));
    return garbageBytes(e.faults.garbageBefore) + frame;
}

// Follows the receive events of one request: from what each event took it
// works out what the window must show afterwards, and notes every difference.
class ReceptionCheck {
public:
    // Text9 is emptied by a read request only: after a write it goes on
    // from what it held.
    void start(bool write, const QString& request)
    {
        // For a read the request is empty, as there is no echo to compare with.
        write_ = write;
        request_ = request;
        rx_.clear();
        if (!write)
            text9_.clear();
        consumed_.clear();
        boxes_.clear();
        tones_.clear();
        events_ = 0;
        chunks_.clear();
    }

    void afterEvent(const FrmMain& w, const RecordingPlatform& platform)
    {
        ++events_;
        // Only a confirmed write empties lastReply; the echo stays in Label11.
        const bool emptied = bytesToHex(w.session().reception().lastReply()).isEmpty();
        const QString received = emptied ? ui(w).Label11->text().mid(echoLinePrefix.size()) : bytesToHex(w.session().reception().lastReply());
        // What the window kept from earlier events must still stand in front; only then is the
        // rest of the text new.
        if (!received.startsWith(rx_))
            note(QStringLiteral("received text %1 does not continue %2").arg(received, rx_));
        const QString taken = received.mid(rx_.size());
        // With a reply in pieces of 20 and 14 bytes, the first event gives (0, 40) and the second
        // (40, 28), in hex digits.
        chunks_.append({int(consumed_.size()), int(taken.size())});
        consumed_ += taken;
        // Text9 gains the whole text kept so far, not just the new bytes. For a good read reply in
        // pieces of 20 and 14 bytes it holds 40 digits, then 40 + 68 = 108, and from then on it
        // stays as it is until the next read empties it.
        if (text9_.size() <= 68)
            text9_ += received;

        same(QStringLiteral("Text9"), ui(w).Text9->text(), text9_);
        same(QStringLiteral("txtResponse"), ui(w).txtResponse->text(), received.left(64));
        same(QStringLiteral("Combo1"), ui(w).Combo1->currentText(), QStringLiteral("9600"));
        same(QStringLiteral("panel 3"), w.panelText(3), lineSettings);
        same(QStringLiteral("Label16"), ui(w).Label16->text(), QStringLiteral("0"));
        // Each receive event must leave all three timers stopped, even when it brought just a
        // piece of the reply.
        same(QStringLiteral("clocks running"),
             QList<bool>{ui(w).Timer2->isActive(), ui(w).Timer3->isActive(), ui(w).Timer4->isActive()},
             QList<bool>{false, false, false});
        if (write_)
            checkWriteEvent(w, received);
        else
            checkReadEvent(w, received);
        // Compared after the branch above, which first adds the boxes and tones this event should
        // have caused.
        same(QStringLiteral("boxes"), boxRecords(platform), boxes_);
        same(QStringLiteral("tones"), toneRecords(platform), tones_);
    }

    int events() const { return events_; }
    // Where in the received text each event's bytes began, and how many digits they were.
    const QList<QPair<int, int>>& chunks() const { return chunks_; }
    const QString& consumed() const { return consumed_; }
    const QStringList& expectedBoxes() const { return boxes_; }
    // Never emptied, so a difference noted after its exchange was judged still fails the next one
    // that is answered.
    QStringList problems;

private:
    void checkReadEvent(const FrmMain& w, const QString& received)
    {
        same(QStringLiteral("panel 6"), w.panelText(6), successPanel);
        // The header alone decides. A reply that is still short is shown as far as it goes, and
        // its text is kept so that the next piece completes it.
        if (received.startsWith(header)) {
            tones_ << QStringLiteral("2000 Hz 240 ms");
            same(QStringLiteral("values"), shownValues(w), decodedValues(received));
            same(QStringLiteral("Label33"), ui(w).Label33->text(), readShownText);
            rx_ = received;
        } else if (looksUnconfigured(text9_)) {
            // Tested on Text9 and not on the received text: the first piece of an all-FF reply
            // fails and is thrown away, while Text9 goes on adding up. Pieces of 20 and 14 bytes
            // give 40 + 28 = 68 digits there, and the second event recognises the module.
            tones_ << QStringLiteral("2580 Hz 300 ms");
            boxes_ << boxRecord(unconfiguredBox, notice);
            same(QStringLiteral("values"), shownValues(w), defaultValues(text9_));
            same(QStringLiteral("Label33"), ui(w).Label33->text(), bytesArrivedText);
            rx_ = received;
        } else {
            same(QStringLiteral("values"), shownValues(w), QStringList(8, QString()));
            same(QStringLiteral("Label33"), ui(w).Label33->text(), readFailedText);
            // A failed event drops its bytes, so the next one is judged by its own bytes alone.
            rx_.clear();
        }
        same(QStringLiteral("rxHex"), bytesToHex(w.session().reception().received()), rx_);
    }

    void checkWriteEvent(const FrmMain& w, const QString& received)
    {
        // Only the first 32 bytes are compared, and they must match from the very start: garbage
        // in front of a correct echo keeps it from being confirmed.
        if (received.left(64) == request_) {
            tones_ << QStringLiteral("2580 Hz 150 ms");
            boxes_ << boxRecord(writtenBox, prompt);
            same(QStringLiteral("panel 6"), w.panelText(6), QStringLiteral("  写器件成功 "));
            same(QStringLiteral("Label33"), ui(w).Label33->text(), writeShownText);
            same(QStringLiteral("Label17"), ui(w).Label17->text(),
                 QStringLiteral("传输类型：") + decodeField(received, 9, 2));
            same(QStringLiteral("Label18"), ui(w).Label18->text(),
                 QStringLiteral("模块地址：") + decodeField(received, 19, 4));
            same(QStringLiteral("Label20"), ui(w).Label20->text(), QStringLiteral("校验和 ：") + received.mid(62, 2));
            same(QStringLiteral("lastReply"), bytesToHex(w.session().reception().lastReply()), QString());
            // Confirmation empties both the received text and lastReply, which is why afterEvent
            // has to read the echo back from Label11.
            rx_.clear();
        } else {
            same(QStringLiteral("panel 6"), w.panelText(6), successPanel);
            same(QStringLiteral("Label33"), ui(w).Label33->text(), bytesArrivedText);
            // An echo in pieces of 20 and 12 bytes fails with 40 digits, is kept, and matches when
            // the second event brings it to 64.
            rx_ = received;
        }
        same(QStringLiteral("rxHex"), bytesToHex(w.session().reception().received()), rx_);
    }

    template <typename T>
    void same(const QString& what, const T& actual, const T& expected)
    {
        // Differences are noted instead of failing at once, so one event can report several of
        // them and Soak can add the history of the exchange.
        if (actual == expected)
            return;
        QString a, e;
        QDebug(&a) << actual;
        QDebug(&e) << expected;
        note(QStringLiteral("%1 is %2, expected %3").arg(what, a, e));
    }

    void note(const QString& problem) { problems << QStringLiteral("event %1: %2").arg(events_).arg(problem); }

    bool write_ = false;
    QString request_;
    QString rx_;
    QString text9_;
    QString consumed_;
    QStringList boxes_;
    QStringList tones_;
    int events_ = 0;
    QList<QPair<int, int>> chunks_;
};

int openFileDescriptors(QStringList* targets = nullptr)
{
    const QDir folder(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed to list sockets and pipes, whose links lead to no existing path.
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    if (targets) {
        targets->clear();
        // The link targets tell which file, socket or terminal a leaked number belongs to.
        for (const QFileInfo& entry : entries)
            *targets << entry.fileName() + QStringLiteral(" -> ") + entry.symLinkTarget();
    }
    return int(entries.size());
}

SimulatorOptions quickOptions()
{
    SimulatorOptions options;
    // No wait before the answer keeps a run of a thousand exchanges short.
    options.responseDelayMs = 0;
    return options;
}

// The window with COM1 open at 9600 Bps on a simulated module, which is
// replaced by a new one on a new line after each hang-up.
class Soak {
public:
    explicit Soak(quint32 seed) : random_(seed), seed_(seed) {}

    void start()
    {
        // The module comes first, so that COM1 already leads to it when the window starts and
        // opens the port.
        QVERIFY(attachModule(moduleAt9600()));
        QVERIFY(fixture_.start());
        fixture_.openPort();
        FrmMain& w = window();
        QVERIFY(w.serialPort().portOpen());
        // The check reads the window as it stands after the event. Qt calls slots in the order
        // they were connected, so this connection has to be made after the window's own.
        QObject::connect(&w.serialPort(), &CommControl::onComm,
                         [this] { reception_.afterEvent(window(), fixture_.platform); });
        w.setListText(ui(w).Combo1, QStringLiteral("9600"));
        QCOMPARE(w.serialPort().settings(), lineSettings);
        fixture_.platform.clear();
    }

    void runExchange(int index)
    {
        index_ = index;
        const Exchange e = drawExchange(random_);
        exchange_ = e.description();
        moduleLog_.clear();
        fixture_.platform.clear();
        if (e.unconfigured) {
            // The state is copied with its parameters still in it; only the configured mark
            // changes.
            ModuleState lost = module_->state();
            lost.configured = false;
            module_->takeOverState(lost);
        }
        module_->setFaults(e.faults);
        // Taken after the parameters may have been lost and before the request, so it is the state
        // that a read has to report and a write starts from.
        const ModuleState before = module_->state();

        const QString request = e.write ? sendWrite() : sendRead();
        // A failed check returns from its own function only, so each stage has to be asked for
        // before the next one starts.
        if (QTest::currentTestFailed())
            return;
        // The new bytes arrive through the event loop, so this has to stand before the first wait;
        // otherwise they would be judged against the previous request.
        reception_.start(e.write, request);
        const QString reply = bytesToHex(expectedReply(e, before, QByteArray::fromHex(request.toLatin1())));
        // Asked first, because a line that drops closes the port whether or not there was a reply,
        // and the normal checks expect it open.
        if (e.faults.hangUpAfter)
            awaitHangUp(reply);
        else if (reply.isEmpty())
            awaitTimeOut(e.write);
        else
            awaitReply(e, before, request, reply);
        if (QTest::currentTestFailed())
            return;
        // Must come before reopen, which replaces the simulator whose state is looked at here.
        checkModule(e, before, request);
        ++tally_[outcome_];
        eventCounts_[reception_.events()] += 1;
        if (e.faults.hangUpAfter)
            reopen();
    }

    const QMap<QString, int>& tally() const { return tally_; }
    const QMap<int, int>& eventCounts() const { return eventCounts_; }

private:
    FrmMain& window() { return fixture_.window(); }

    bool attachModule(const ModuleState& state)
    {
        auto module = std::make_unique<ModuleSimulator>(state, quickOptions());
        // On failure the old module stays in place, since module_ is changed only at the end.
        if (!module->createPseudoTerminal())
            return false;
        module->setLogSink([this](const QString& line) { moduleLog_ << line; });
        fixture_.useDevice(1, module->devicePath());
        module_ = std::move(module);
        return true;
    }

    // Everything a failure message needs to repeat and understand the exchange.
    QString context(const QString& what) const
    {
        // The last three texts go in with a single arg call, so a percent sign inside one of them
        // is not taken for a place to fill.
        return QStringLiteral("exchange %1 (%2), seed %3: %4\n%5\nmodule:\n%6")
            .arg(index_)
            .arg(exchange_)
            .arg(seed_)
            .arg(what, reception_.problems.join('\n'), moduleLog_.join('\n'));
    }

    // A failure leaves only this function: the caller carries on and has to ask currentTestFailed
    // where going on makes no sense.
    void require(bool ok, const QString& what) const { QVERIFY2(ok, qPrintable(context(what))); }

    QString sendRead()
    {
        FrmMain& w = window();
        ui(w).lick->click();
        // The number shown runs from 1 to 9 and then 0: the tenth read gives 10 % 10 = 0.
        const int sequence = ++reads_ % 10;
        const QString frame = bytesToHex(readRequestFrame(sequence));
        // A read must also clear away what an earlier write left behind: its pending mark, the
        // received text and the running Timer3.
        const bool sent = ui(w).Label12->text() == QString::number(sequence)
            && ui(w).Label11->text() == QStringLiteral("发送完整数据包：") + addspace(frame) && w.session().reception().readPending()
            && !w.session().reception().writePending() && bytesToHex(w.session().reception().received()).isEmpty() && ui(w).Text9->text().isEmpty()
            && ui(w).Timer4->isActive() && ui(w).Timer4->interval() == 4000 && !ui(w).Timer3->isActive();
        require(sent, QStringLiteral("read request state"));
        return {};
    }

    QString sendWrite()
    {
        FrmMain& w = window();
        const bool byteLength = random_.bounded(2) == 0;
        (byteLength ? ui(w).Option1 : ui(w).Option2)->setChecked(true);
        for (QComboBox* list : {ui(w).Combo6, ui(w).Combo7, ui(w).Combo3, ui(w).Combo5})
            w.setListText(list, list->itemText(random_.bounded(list->count())));
        w.setListText(ui(w).Combo4, QStringLiteral("9600Bps")); // the module stays where the port is
        // Any value from 1 to 65535, so 0 is never written.
        address_ = 1 + random_.bounded(65535);
        ui(w).DA_Address->setText(QString::number(address_));
        // Remembered before the click, because a write that is not confirmed has to leave this
        // line alone.
        confirmedAddressLine_ = ui(w).Label18->text();
        ui(w).Command1->click();

        const QString request = ui(w).Text3->text();
        const QByteArray bytes = QByteArray::fromHex(request.toLatin1());
        // The request is taken apart again to show that the choices reached it. The address has
        // its high byte first: 4660 is 1234 in hex, so byte 9 is 12 and byte 10 is 34.
        const bool sent = request.size() == 64 && bytes.size() == 32 && quint8(bytes[4]) == (byteLength ? 1 : 2)
            && quint8(bytes[7]) == 4 && (quint8(bytes[9]) << 8 | quint8(bytes[10])) == address_
            && !w.session().reception().readPending() && w.session().reception().writePending() && ui(w).Timer4->isActive() && ui(w).Timer3->isActive()
            && ui(w).Timer3->interval() == 10000 && fixture_.platform.boxes.isEmpty();
        require(sent, QStringLiteral("write request state: ") + request);
        return request;
    }

    void awaitReply(const Exchange& e, const ModuleState& before, const QString& request, const QString& reply)
    {
        FrmMain& w = window();
        // Waits for the number of digits and not for a number of events, since timing decides how
        // the pieces are joined.
        const bool complete =
            fixture_.waitFor([&] { return reception_.consumed().size() >= reply.size(); }, 5000);
        require(complete && reception_.consumed() == reply,
                QStringLiteral("took %1, sent %2").arg(reception_.consumed(), reply));
        require(reception_.problems.isEmpty(), QStringLiteral("after a receive event"));
        require(w.serialPort().inBufferCount() == 0, QStringLiteral("bytes left waiting"));
        if (e.write)
            checkWriteOutcome(reply, request);
        else
            checkReadOutcome(e, before, reply);
    }

    // A read reply is shown from the first receive event whose bytes begin
    // with the whole header; before it every event fails and starts afresh.
    int shownFrom(const QString& reply) const
    {
        for (const auto& [start, length] : reception_.chunks()) {
            // A header split between two events does not count, as the first part is dropped when
            // its event fails. With three garbage bytes in the same event as the reply the result
            // is -1; had they come in an event of their own, the reply would start at digit 6.
            if (length >= header.size() && reply.mid(start).startsWith(header))
                return start;
        }
        return -1;
    }

    void checkReadOutcome(const Exchange& e, const ModuleState& before, const QString& reply)
    {
        FrmMain& w = window();
        const QStringList values = shownValues(w);
        const int from = shownFrom(reply);
        // Asked before the header, which an all-FF reply does not have; otherwise it would be
        // counted as a failed read.
        if (looksUnconfigured(reply)) {
            outcome_ = QStringLiteral("read: unconfigured module");
            require(boxRecords(fixture_.platform) == QStringList{boxRecord(unconfiguredBox, notice)}
                        && values == defaultValues(reply),
                    outcome_);
        } else if (from >= 0) {
            // The outcome is both the key in the tally and the text of a failure, so it is set
            // before the check.
            outcome_ = from == 0 ? QStringLiteral("read: values shown")
                                 : QStringLiteral("read: values shown from a later receive event");
            // The decoded fields end at digit 66, so a reply that differs only in its 34th byte
            // shows the same values.
            require(values == decodedValues(reply.mid(from)) && ui(w).Label33->text() == readShownText, outcome_);
            // Untouched, the values are the module's own.
            if (from == 0 && e.faults.corruptByte == 0)
                require(values == decodedValues(bytesToHex(readReplyFrame(before))), outcome_);
        } else {
            outcome_ = QStringLiteral("read: failed");
            require(values == QStringList(8, QString()) && ui(w).Label33->text() == readFailedText
                        && fixture_.platform.boxes.isEmpty(),
                    outcome_);
        }
    }

    void checkWriteOutcome(const QString& reply, const QString& request)
    {
        FrmMain& w = window();
        // Decided from the bytes sent and not from the fault drawn, because an inverted byte 33 or
        // 34 lies beyond the echo and leaves it good.
        if (reply.left(64) == request) {
            outcome_ = QStringLiteral("write: confirmed");
            require(boxRecords(fixture_.platform) == QStringList{boxRecord(writtenBox, prompt)}
                         && ui(w).Label18->text() == QStringLiteral("模块地址：%1").arg(address_)
                         && w.panelText(6) == QStringLiteral("  写器件成功 "), outcome_);
        } else {
            // The confirmation lines still show the last confirmed write.
            outcome_ = QStringLiteral("write: echo not confirmed");
            // A write without confirmation raises no box of its own here; the operator sees only
            // that bytes arrived.
            require(fixture_.platform.boxes.isEmpty() && ui(w).Label33->text() == bytesArrivedText
                         && ui(w).Label18->text() == confirmedAddressLine_, outcome_);
        }
    }

    // No byte will come: the module has said so in its log.
    void awaitTimeOut(bool write)
    {
        FrmMain& w = window();
        outcome_ = write ? QStringLiteral("write: time-out") : QStringLiteral("read: time-out");
        // The module's log is the sign that the request was heard and left unanswered, so the wait
        // does not depend on the window's own timer.
        const bool decided = fixture_.waitFor(
            [&] { return moduleLog_.join('\n').contains(QRegularExpression(QStringLiteral("dropped|no reply"))); },
            3000);
        require(decided, QStringLiteral("the module never heard the request"));
        const bool waiting = reception_.events() == 0 && ui(w).Timer4->isActive() && ui(w).Timer4->interval() == 4000
            && ui(w).Timer3->isActive() == write;
        require(waiting, QStringLiteral("waiting for the reply"));
        // Called directly, so the run does not spend the timer's 4000 ms on each lost reply.
        w.Timer4_Timer();
        const QString box = write ? writeTimeOutBox : readTimeOutBox;
        const QString panel = write ? QStringLiteral(" 写器件失败　 请检查模块及线路再写.")
                                    : QStringLiteral(" 读取信息失败　 请检查模块及线路再　读取.");
        // The pending mark stays set after the time-out; sending the next request puts both marks
        // right.
        const bool reported = boxRecords(fixture_.platform) == QStringList{boxRecord(box, prompt)}
            && fixture_.platform.boxes[0].icon == Platform::Icon::Information && w.panelText(6) == panel
            && !ui(w).Timer4->isActive() && w.session().reception().writePending() == write && w.session().reception().readPending() == !write;
        require(reported, outcome_);
    }

    // The module hangs up once it has answered (or not): the window closes
    // the port and tells the operator.
    void awaitHangUp(const QString& reply)
    {
        FrmMain& w = window();
        // Both ends are waited for, as the window and the simulator notice the drop separately.
        const bool lost = fixture_.waitFor([&] { return !w.serialPort().portOpen() && !module_->isLineOpen(); }, 5000);
        require(lost, QStringLiteral("the line never dropped"));
        if (reply.isEmpty())
            outcome_ = QStringLiteral("hang-up, no reply");
        else if (reception_.consumed() == reply)
            outcome_ = QStringLiteral("hang-up after the reply was taken");
        else
            outcome_ = QStringLiteral("hang-up before the reply was taken whole");
        // How much arrives before the line drops is a matter of timing, so any beginning of the
        // reply will do, but never other bytes.
        require(reply.startsWith(reception_.consumed()) && reception_.problems.isEmpty(),
                QStringLiteral("before the hang-up"));
        const QStringList boxes = boxRecords(fixture_.platform);
        const QStringList& before = reception_.expectedBoxes();
        // The boxes from the receive events must still be there in their order, with exactly one
        // more after them for the lost port.
        require(boxes.size() == before.size() + 1 && boxes.mid(0, before.size()) == before,
                QStringLiteral("boxes %1").arg(boxes.join('\n')));
        // Without this, an empty list would be read at its last element below.
        if (QTest::currentTestFailed())
            return;
        const RecordingPlatform::Box& last = fixture_.platform.boxes.last();
        require(last.text.startsWith(lostBoxStart) && last.title == Platform::applicationTitle()
                    && last.icon == Platform::Icon::None,
                QStringLiteral("lost port box"));
        const bool closedLayout = ui(w).Command7->text() == QStringLiteral("打开串口") && !ui(w).lick->isEnabled()
            && !ui(w).Command1->isEnabled() && !ui(w).Command4->isEnabled() && !ui(w).Command8->isEnabled()
            && ui(w).Label33->text() == closedText && w.panelText(1) == QStringLiteral("尚未打开串口")
            && !ui(w).Timer2->isActive() && !ui(w).Timer3->isActive() && !ui(w).Timer4->isActive();
        require(closedLayout, QStringLiteral("closed layout"));
    }

    // A new line to the same module, and the port opened again.
    void reopen()
    {
        FrmMain& w = window();
        // The new module takes over the old one's state, so parameters written before the hang-up
        // still hold afterwards.
        require(attachModule(module_->state()), QStringLiteral("no new line"));
        fixture_.platform.clear();
        ui(w).Command7->click();
        // The port must come back with 9600,n,8,1 without being set again, or the next exchange
        // would run at another rate.
        const bool open = w.serialPort().portOpen() && w.serialPort().settings() == lineSettings
            && boxRecords(fixture_.platform) == QStringList{boxRecord(openedBox, notice)}
            && ui(w).Command7->text() == QStringLiteral("关闭串口") && ui(w).lick->isEnabled() && ui(w).Command1->isEnabled()
            && ui(w).Label33->text() == openedText && w.panelText(1) == QStringLiteral("正在通信中....");
        require(open, QStringLiteral("reopening"));
        fixture_.platform.clear();
    }

    // A write's parameters are taken over unless the module kept silent,
    // whether or not its echo arrived; a read changes nothing.
    void checkModule(const Exchange& e, const ModuleState& before, const QString& request)
    {
        // A dropped reply counts as written: the module obeyed and only its answer was lost. So a
        // write that the window reports as failed can still have changed the module.
        const bool written = e.write && !e.faults.silent;
        const ModuleState expected =
            written ? stateAfterWrite(before, QByteArray::fromHex(request.toLatin1())) : before;
        const bool taken = fixture_.waitFor([&] { return module_->state() == expected; }, 1000);
        require(taken, QStringLiteral("module state"));
        if (written)
            require(module_->state()[ModuleParameter::Address] == address_, QStringLiteral("module address"));
    }

    std::unique_ptr<ModuleSimulator> module_; // before the fixture: the window lets go of the line first
    WindowFixture fixture_;
    ReceptionCheck reception_;
    QRandomGenerator random_;
    quint32 seed_;
    QStringList moduleLog_;
    int index_ = 0;
    QString exchange_;
    QString outcome_;
    int reads_ = 0;
    int address_ = 0;
    // Label18 as it stood before the current write.
    QString confirmedAddressLine_;
    QMap<QString, int> tally_;
    QMap<int, int> eventCounts_;
};

} // namespace

class FaultSoakTest : public QObject {
    Q_OBJECT
private slots:
    void exchangesWithFaults();
};

void FaultSoakTest::exchangesWithFaults()
{
    const quint32 seed = testSeed(1000);
    const int exchanges = qEnvironmentVariableIsSet("CARRIER_SOAK_EXCHANGES")
        ? qEnvironmentVariableIntValue("CARRIER_SOAK_EXCHANGES")
        : 1000;
    // A fifth of the run, but at most 100 exchanges: 1000 gives 100 and 200 gives 40. The run
    // needs at least one exchange, or the second measurement is never taken.
    const int warmUp = std::min(100, exchanges / 5);
    qInfo("seed %u, %d exchanges", seed, exchanges);

    QStringList descriptorsBefore;
    // Counted before anything is built, as the number to come back to once all is closed.
    const int descriptorsAtStart = openFileDescriptors(&descriptorsBefore);
    QElapsedTimer clock;
    clock.start();
    auto soak = std::make_unique<Soak>(seed);
    soak->start();
    if (QTest::currentTestFailed())
        return;
    int descriptorsAfterWarmUp = 0;
    qint64 residentAfterWarmUp = 0;
    QStringList descriptorsThen;
    for (int i = 0; i < exchanges; ++i) {
        // Measured before exchange number warmUp runs, when first-use allocations have had time to
        // settle; what grows after this point counts.
        if (i == warmUp) {
            descriptorsAfterWarmUp = openFileDescriptors(&descriptorsThen);
            residentAfterWarmUp = residentKiB();
        }
        soak->runExchange(i);
        if (QTest::currentTestFailed())
            return;
    }
    // The time, descriptors and memory are read while the window is still open, so they compare
    // with the values after the warm-up.
    const qint64 elapsed = clock.elapsed();
    QStringList descriptorsNow;
    const int descriptorsAtEnd = openFileDescriptors(&descriptorsNow);
    const qint64 residentAtEnd = residentKiB();
    for (auto it = soak->tally().cbegin(); it != soak->tally().cend(); ++it)
        qInfo("%5d  %s", it.value(), qPrintable(it.key()));
    for (auto it = soak->eventCounts().cbegin(); it != soak->eventCounts().cend(); ++it)
        qInfo("%5d  exchanges with %d receive events", it.value(), it.key());
    // Closes the window, its port and the module, leaving nothing of the run open for the last
    // count.
    soak.reset();
    QStringList descriptorsAfter;
    const int descriptorsAfterTearDown = openFileDescriptors(&descriptorsAfter);

    qInfo("%d exchanges in %lld ms", exchanges, elapsed);
    qInfo("file descriptors: %d before, %d after warm-up, %d at the end, %d once all is closed",
          descriptorsAtStart, descriptorsAfterWarmUp, descriptorsAtEnd, descriptorsAfterTearDown);
    qInfo("resident memory: %lld KiB after warm-up, %lld KiB at the end", residentAfterWarmUp, residentAtEnd);

    // The same things are open at both points: the window with its port, one module and its line.
    QVERIFY2(descriptorsAtEnd == descriptorsAfterWarmUp,
             qPrintable(QStringLiteral("then:\n%1\nnow:\n%2")
                            .arg(descriptorsThen.join('\n'), descriptorsNow.join('\n'))));
    // This finds descriptors opened once during the start and never closed, which the comparison
    // above cannot see because they are in both of its counts.
    QVERIFY2(descriptorsAfterTearDown == descriptorsAtStart,
             qPrintable(QStringLiteral("before:\n%1\nafter:\n%2")
                            .arg(descriptorsBefore.join('\n'), descriptorsAfter.join('\n'))));
    if (!residentMemoryComparable) {
        qInfo("resident memory not compared under AddressSanitizer");
        return;
    }
    constexpr qint64 residentMarginKiB = 2048;
    // Only growth fails; a process that has become smaller gives a negative difference and passes.
    QVERIFY2(residentAtEnd - residentAfterWarmUp <= residentMarginKiB,
             qPrintable(QStringLiteral("grew by %1 KiB").arg(residentAtEnd - residentAfterWarmUp)));
}

QTEST_MAIN(FaultSoakTest)
#include "test_fault_soak.moc"
