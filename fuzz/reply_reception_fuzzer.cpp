// The reception of the module's bytes fed random bytes in random pieces
// while a read, a write or nothing is outstanding; after every piece the
// outcome and the bytes kept must be what the reception rules can produce, and
// the fields of a shown reply must decode to texts the window can show.
//
// Input: a mode byte (low two bits: nothing outstanding, a read, a write, a
// write whose echo arrives first, split where the next byte says), then
// pieces, each a length byte and that many bytes.

#include "fuzz_check.h"
#include "fuzz_input.h"

#include "link/reply_reception.h"
#include "wire/hex_text.h"
#include "wire/module_frames.h"
#include "wire/reply_fields.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

using Outcome = ReplyReception::Outcome;


enum class Outstanding { Nothing, Read, Write, EchoedWrite };

bool matches(const QString& pattern, const QString& text)
{
    static QHash<QString, QRegularExpression> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.insert(pattern, QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
    return it->match(text).hasMatch();
}

bool isNumberUpTo(const QString& text, int largest)
{
    return matches(QStringLiteral("0|[1-9][0-9]{0,4}"), text) && text.toInt() <= largest;
}

// What "当前配置" can show for each field of a read reply: a decoded text
// or nothing (a code with no text).
bool isShowable(ReplyField field, const QString& text)
{
    static const QSet<QString> types{QString(), QStringLiteral("定长"), QStringLiteral("定帧")};
    static const QSet<QString> portBauds{QString(), QStringLiteral("1200Bps"), QStringLiteral("2400Bps"),
                                         QStringLiteral("4800Bps"), QStringLiteral("9600Bps")};
    static const QSet<QString> frequencies{
        QString(), QStringLiteral("202.9KHz"), QStringLiteral("170KHz"), QStringLiteral("140.2KHz"),
        QStringLiteral("113.2KHz"), QStringLiteral("88.5KHz"), QStringLiteral("65.8KHz")};
    switch (field) {
    case ReplyField::Type: return types.contains(text);
    case ReplyField::LineBaud: return text.isEmpty() || matches(QStringLiteral("[0-9]{1,2}00Bps"), text);
    case ReplyField::SerialBaud: return portBauds.contains(text);
    case ReplyField::Frequency: return frequencies.contains(text);
    case ReplyField::Address: return isNumberUpTo(text, 65535);
    case ReplyField::Hardware:
    case ReplyField::Software: return isNumberUpTo(text, 255);
    case ReplyField::Length:
        return text.isEmpty() || text == QStringLiteral("32字节")
            || matches(QStringLiteral("(0|[1-9][0-9]{0,3})个字节"), text);
    }
    return false;
}

class Reception {
public:
    void run(InputReader& input)
    {
        const uint8_t mode = input.byte();
        start(Outstanding(mode & 3));
        if (outstanding_ == Outstanding::EchoedWrite)
            deliverEcho(input.byte());
        while (!input.atEnd())
            deliver(input.bytes(input.byte()));
    }

private:
    // A fresh reception for every input, as a fresh request would give.
    void start(Outstanding outstanding)
    {
        reception_ = ReplyReception();
        outstanding_ = outstanding;
        sinceEmptied_.clear();
        switch (outstanding) {
        case Outstanding::Nothing:
            break;
        case Outstanding::Read:
            reception_.startRead();
            break;
        case Outstanding::Write:
        case Outstanding::EchoedWrite:
            reception_.prepareWrite();
            reception_.startWrite(request_);
            break;
        }
        readPending_ = reception_.readPending();
        writePending_ = reception_.writePending();
    }

    // The module's echo of the write request, in two pieces: confirmed once.
    void deliverEcho(uint8_t split)
    {
        const QByteArray& echo = request_;
        const int at = split % (echo.size() + 1);
        int confirmations = 0;
        if (at > 0)
            confirmations += deliver(echo.left(at)) == Outcome::WriteConfirmed;
        confirmations += deliver(echo.mid(at)) == Outcome::WriteConfirmed;
        FUZZ_CHECK(confirmations == 1, QStringLiteral("split at %1").arg(at));
        FUZZ_CHECK(reception_.echo() == request_, bytesToHex(reception_.echo()));
    }

    Outcome deliver(const QByteArray& bytes)
    {
        const QByteArray accumulatedBefore = reception_.accumulated();
        sinceEmptied_ = (sinceEmptied_ + bytes).left(ReplyReception::receivedLimit);
        const Outcome outcome = reception_.receive(bytes);
        const QString what = bytesToHex(bytes) + QStringLiteral(" received ") + bytesToHex(reception_.received());
        checkBounds(what);
        checkAccumulation(accumulatedBefore, what);
        checkOutcome(outcome, what);
        return outcome;
    }

    // Bounded, and never a byte lost or out of order.
    void checkBounds(const QString& what)
    {
        const ReplyReception& r = reception_;
        FUZZ_CHECK(r.received().size() <= ReplyReception::receivedLimit, what);
        FUZZ_CHECK(r.lastReply().size() <= ReplyReception::receivedLimit, what);
        FUZZ_CHECK(r.firstBytes().size() <= writeRequestSize, what);
        FUZZ_CHECK(r.accumulated().size() <= readReplySize + ReplyReception::receivedLimit, what);
        FUZZ_CHECK(r.readPending() == readPending_ && r.writePending() == writePending_, what);
        FUZZ_CHECK(r.writeRequest() == (writePending_ ? request_ : QByteArray()), what);
    }

    // The second accumulation grows by the bytes of each event until it is
    // longer than a reply.
    void checkAccumulation(const QByteArray& before, const QString& what)
    {
        const QByteArray expected = before.size() <= readReplySize ? before + sinceEmptied_ : before;
        FUZZ_CHECK(reception_.accumulated() == expected,
                   what + QStringLiteral(" accumulated ") + bytesToHex(reception_.accumulated()));
    }

    void checkOutcome(Outcome outcome, const QString& what)
    {
        const ReplyReception& r = reception_;
        const QByteArray& text = sinceEmptied_;
        FUZZ_CHECK(r.lastReply() == (outcome == Outcome::WriteConfirmed ? QByteArray() : text), what);
        FUZZ_CHECK(r.firstBytes() == text.left(writeRequestSize), what);

        switch (outstanding_) {
        case Outstanding::Nothing:
            FUZZ_CHECK(outcome == Outcome::BytesOnly, what);
            FUZZ_CHECK(r.received() == text, what);
            return;
        case Outstanding::Read:
            return checkReadOutcome(outcome, text, what);
        case Outstanding::Write:
        case Outstanding::EchoedWrite:
            return checkWriteOutcome(outcome, text, what);
        }
    }

    // A read reply shows its fields; anything else is the unconfigured
    // module or a failed read, which starts the text over.
    void checkReadOutcome(Outcome outcome, const QByteArray& text, const QString& what)
    {
        const ReplyReception& r = reception_;
        if (text.startsWith(parameterFrameHeader())) {
            FUZZ_CHECK(outcome == Outcome::ReadReplyShown, what);
            FUZZ_CHECK(r.received() == text, what);
            for (const ReplyFieldPlace& place : replyFieldPlaces) {
                const QString shown = replyFieldText(r.lastReply(), place.field);
                FUZZ_CHECK(isShowable(place.field, shown), what + QStringLiteral(" field ") + shown);
            }
        } else if (r.accumulated().size() == readReplySize && r.accumulated().startsWith(unconfiguredReplyFill())) {
            FUZZ_CHECK(outcome == Outcome::Unconfigured, what);
            FUZZ_CHECK(r.received() == text, what);
            for (ReplyField field : {ReplyField::Hardware, ReplyField::Software})
                FUZZ_CHECK(isNumberUpTo(replyFieldText(r.accumulated(), field), 255), what);
        } else {
            FUZZ_CHECK(outcome == Outcome::ReadFailed, what);
            FUZZ_CHECK(r.received().isEmpty(), what);
            sinceEmptied_.clear();
        }
    }

    // Confirmed exactly when the first 32 bytes since the last emptying are
    // the request's; the confirmation empties what was received.
    void checkWriteOutcome(Outcome outcome, const QByteArray& text, const QString& what)
    {
        const ReplyReception& r = reception_;
        if (text.left(writeRequestSize) == request_) {
            FUZZ_CHECK(outcome == Outcome::WriteConfirmed, what);
            FUZZ_CHECK(r.echo() == text && r.received().isEmpty(), what);
            sinceEmptied_.clear();
        } else {
            FUZZ_CHECK(outcome == Outcome::BytesOnly, what);
            FUZZ_CHECK(r.received() == text, what);
        }
    }

    const QByteArray request_ = writeRequestFrame(ModuleState());
    ReplyReception reception_;
    Outstanding outstanding_ = Outstanding::Nothing;
    bool readPending_ = false;
    bool writePending_ = false;
    // The bytes received since the reception last emptied them, as many as
    // its bound keeps.
    QByteArray sinceEmptied_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Reception reception;
    InputReader input(data, size);
    reception.run(input);
    return 0;
}
