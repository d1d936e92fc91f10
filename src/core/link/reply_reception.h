#pragma once

#include <QByteArray>
#include <QString>

// What the module's bytes mean for the request outstanding. Told what was
// asked, fed the bytes of each receive event, it says what happened; it
// knows no port, clock or window.
//
// Every event takes everything received since the request again, so a
// reply may come in any number of pieces: a read reply is shown from its
// first piece that holds the header, an unconfigured reply is recognised
// once its 68 digits have gathered in the second accumulation (which only a
// new read request empties), and a write is confirmed at the event whose
// first 64 digits equal the request.
class ReplyReception {
public:
    enum class Outcome {
        BytesOnly,      // no request outstanding, or an echo not (yet) equal to the request
        ReadReplyShown, // lastReply() begins with the reply header
        Unconfigured,   // accumulated() is the unconfigured reply
        ReadFailed,     // neither; received() has been emptied
        WriteConfirmed, // the echo equals the request; echo() holds it, received() is empty
    };

    // A read request goes out: every accumulation starts afresh.
    void startRead();
    // A write request is about to be built: the received text, the last
    // reply and the request text start afresh (also when the write is then
    // refused before anything is sent).
    void prepareWrite();
    // The write request goes out with this hex text.
    void startWrite(const QString& requestHex);
    // Neither request outstanding any more ("参数导入").
    void forgetRequest();
    // The port button: the last reply and its first digits are forgotten.
    void forgetLastReply();
    // The write window passed without any event of the port.
    void dropReceived() { received_.clear(); }

    Outcome receive(const QByteArray& bytes);

    bool readPending() const { return readPending_; }
    bool writePending() const { return writePending_; }
    // Hex text received since the request (bounded).
    const QString& received() const { return received_; }
    // The text last decoded: a copy of received() after each event.
    const QString& lastReply() const { return lastReply_; }
    // The second accumulation, kept across failed reads until the next read request.
    const QString& accumulated() const { return accumulated_; }
    // The first 64 digits of the last reply, compared with the request.
    const QString& firstDigits() const { return firstDigits_; }
    // The hex text of the last write request.
    const QString& writeRequest() const { return writeRequest_; }
    // The echo of the last confirmed write.
    const QString& echo() const { return echo_; }

private:
    bool readPending_ = false;
    bool writePending_ = false;
    QString received_;
    QString lastReply_;
    QString accumulated_;
    QString firstDigits_;
    QString writeRequest_;
    QString echo_;
};
