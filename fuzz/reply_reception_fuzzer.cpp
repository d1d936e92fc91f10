// The receive handler of the main window fed random bytes in random pieces
// while a read, a write or nothing is outstanding; after every piece the
// window's state must be one the reception rules can produce.
//
// Input: a mode byte (low two bits: nothing outstanding, a read, a write, a
// write whose echo arrives first, split where the next byte says), then
// pieces, each a length byte and that many bytes.

#include "fuzz_check.h"
#include "fuzz_input.h"

#include "codec/code_tables.h"
#include "protocol/received_text.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>


namespace {

constexpr int replyDigits = 68;
constexpr int echoDigits = 64;

enum class Outstanding { Nothing, Read, Write, EchoedWrite };

bool matches(const QString& pattern, const QString& text)
{
    static QHash<QString, QRegularExpression> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.insert(pattern, QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
    return it->match(text).hasMatch();
}

bool isUpperHex(const QString& text)
{
    return matches(QStringLiteral("[0-9A-F]*"), text);
}

bool isNumberUpTo(const QString& text, int largest)
{
    return matches(QStringLiteral("0|[1-9][0-9]{0,4}"), text) && text.toInt() <= largest;
}

// What each value label of "当前配置" can show: a decoded field, a default
// of the unconfigured module, or nothing.
bool isShowable(int label, const QString& text)
{
    static const QSet<QString> types{QString(), QStringLiteral("定长"), QStringLiteral("定帧")};
    static const QSet<QString> portBauds{QString(), QStringLiteral("1200Bps"), QStringLiteral("2400Bps"),
                                         QStringLiteral("4800Bps"), QStringLiteral("9600Bps"),
                                         QStringLiteral("1200BPS")};
    static const QSet<QString> frequencies{
        QString(), QStringLiteral("202.9KHz"), QStringLiteral("170KHz"), QStringLiteral("140.2KHz"),
        QStringLiteral("113.2KHz"), QStringLiteral("88.5KHz"), QStringLiteral("65.8KHz")};
    switch (label) {
    case 0: return types.contains(text);
    case 1: return text.isEmpty() || text == QStringLiteral("300BPS") || matches(QStringLiteral("[0-9]{1,2}00Bps"), text);
    case 2: return portBauds.contains(text);
    case 3: return frequencies.contains(text);
    case 4: return text.isEmpty() || isNumberUpTo(text, 65535);
    case 5:
    case 6: return text.isEmpty() || isNumberUpTo(text, 255);
    default:
        return text.isEmpty() || text == QStringLiteral("32字节")
            || matches(QStringLiteral("(0|[1-9][0-9]{0,3})个字节"), text);
    }
}

QStringList decodedFields(const QString& reply)
{
    return {decodeField(reply, 9, 2),  decodeField(reply, 13, 2), decodeField(reply, 15, 2),
            decodeField(reply, 17, 2), decodeField(reply, 19, 4), decodeField(reply, 63, 2),
            decodeField(reply, 65, 2), decodeField(reply, 11, 2)};
}

class Reception {
public:
    Reception()
    {
        FUZZ_CHECK(fixture_.start(), QStringLiteral("start-up"));
        fixture_.openPort();
        FUZZ_CHECK(w().serialPort().portOpen(), QStringLiteral("port"));
        ui(w()).DA_Address->setText(QStringLiteral("1"));
    }

    void run(InputReader& input)
    {
        const uint8_t mode = input.byte();
        start(Outstanding(mode & 3));
        if (outstanding_ == Outstanding::EchoedWrite)
            deliverEcho(input.byte());
        while (!input.atEnd())
            deliver(input.bytes(input.byte()));
        finish();
    }

private:
    FrmMain& w() { return fixture_.window(); }

    void start(Outstanding outstanding)
    {
        outstanding_ = outstanding;
        switch (outstanding) {
        case Outstanding::Nothing:
            w().formState().readPending = w().formState().writePending = false;
            break;
        case Outstanding::Read:
            w().lick_Click();
            break;
        case Outstanding::Write:
        case Outstanding::EchoedWrite:
            w().Command1_Click();
            FUZZ_CHECK(w().formState().writePending, QStringLiteral("write request refused"));
            break;
        }
        readPending_ = w().formState().readPending;
        writePending_ = w().formState().writePending;
        request_ = ui(w()).Text3->text();
        fixture_.platform.clear();
    }

    // The module's echo of the write request, in two pieces.
    void deliverEcho(uint8_t split)
    {
        const QByteArray echo = QByteArray::fromHex(request_.toLatin1());
        const int at = split % (echo.size() + 1);
        if (at > 0)
            deliver(echo.left(at));
        deliver(echo.mid(at));
        FUZZ_CHECK(confirmations() == 1, request_);
        FUZZ_CHECK(ui(w()).Label20->text() == QStringLiteral("校验和 ：") + request_.mid(62, 2), ui(w()).Label20->text());
        FUZZ_CHECK(w().formState().rxHex.isEmpty() && w().formState().lastReply.isEmpty(), w().formState().rxHex);
    }

    qsizetype confirmations() const
    {
        qsizetype count = 0;
        for (const auto& box : fixture_.platform.boxes)
            count += box.text == QStringLiteral("   写器件成功    ！");
        return count;
    }

    void deliver(const QByteArray& bytes)
    {
        w().serialPort().deliverAsReceived(bytes);
        check(bytes);
    }

    void check(const QByteArray& bytes)
    {
        const MainFormState& s = w().formState();
        const QString what = QString::fromLatin1(bytes.toHex()) + QStringLiteral(" rx ") + s.rxHex;
        FUZZ_CHECK(isUpperHex(s.rxHex) && s.rxHex.size() % 2 == 0 && s.rxHex.size() <= receivedTextLimit, what);
        FUZZ_CHECK(isUpperHex(s.lastReply) && s.lastReply.size() <= receivedTextLimit, what);
        const QString response = ui(w()).txtResponse->text();
        FUZZ_CHECK(isUpperHex(response) && response.size() <= echoDigits, what);
        const QString text9 = ui(w()).Text9->text();
        FUZZ_CHECK(isUpperHex(text9) && text9.size() <= replyDigits + receivedTextLimit, what);
        FUZZ_CHECK(s.readPending == readPending_ && s.writePending == writePending_, what);
        FUZZ_CHECK(ui(w()).Text3->text() == request_, what);
        FUZZ_CHECK(!ui(w()).Timer4->isActive() && !ui(w()).Timer2->isActive() && !ui(w()).Timer3->isActive(), what);
        FUZZ_CHECK(ui(w()).Combo1->currentText() == baudRateField(w().serialPort().settings()), what);
        for (int label = 0; label < 8; ++label)
            FUZZ_CHECK(isShowable(label, ui(w()).Label25[label]->text()),
                       what + QStringLiteral(" Label25(%1) ").arg(label) + ui(w()).Label25[label]->text());
        if (outstanding_ == Outstanding::Read)
            checkReadOutcome(what);
    }

    QStringList labels()
    {
        QStringList texts;
        for (QLabel* value : ui(w()).Label25)
            texts << value->text();
        return texts;
    }

    // A read reply shows its fields; anything else is the unconfigured
    // module or a failed read, which starts the text over.
    void checkReadOutcome(const QString& what)
    {
        const QString reply = w().formState().lastReply;
        if (reply.startsWith(QStringLiteral("E1E2E3E4"))) {
            FUZZ_CHECK(labels() == decodedFields(reply), what);
        } else if (isUnconfiguredReply(ui(w()).Text9->text())) {
            FUZZ_CHECK(ui(w()).Label25[0]->text() == QStringLiteral("定帧"), what);
        } else {
            FUZZ_CHECK(labels() == QStringList(8, QString()) && w().formState().rxHex.isEmpty(), what);
        }
    }

    // The next input starts from a quiet window: no clock left running and
    // nothing left on the line.
    void finish()
    {
        for (QTimer* timer : {ui(w()).Timer2, ui(w()).Timer3, ui(w()).Timer4})
            timer->stop();
        fixture_.line(1).read(0, 0);
        fixture_.platform.clear();
    }

    WindowFixture fixture_;
    Outstanding outstanding_ = Outstanding::Nothing;
    bool readPending_ = false;
    bool writePending_ = false;
    QString request_;
};

// Built once and never destroyed: at exit Qt's own globals go first.
Reception* reception = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    reception = new Reception();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader input(data, size);
    reception->run(input);
    return 0;
}
