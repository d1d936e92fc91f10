#pragma once

#include <QByteArray>

// What the module's bytes mean for the request outstanding. Told what was
// asked, fed the bytes of each receive event, it says what happened; it
// knows no port, clock or window.
//
// Every event takes everything received since the request again, so a
// reply may come in any number of pieces: a read reply is shown from its
// first piece that holds the header, an unconfigured reply is recognised
// once its 34 bytes have gathered in the second accumulation (which only a
// new read request empties), and a write is confirmed at the event whose
// first 32 bytes equal the request.
class ReplyReception {
public:
    // Bytes kept of what was received for one request. Every decision about
    // a reply looks at its first 34 bytes and at whether there are more, so
    // two replies' worth is plenty; anything beyond is dropped, which keeps a
    // stream of unexpected bytes from growing the store for ever.
    static constexpr int receivedLimit = 68;

    enum class Outcome {
        BytesOnly,      // no request outstanding, or an echo not (yet) equal to the request
        ReadReplyShown, // lastReply() begins with the reply header
        Unconfigured,   // accumulated() is the unconfigured reply
        ReadFailed,     // neither; received() has been emptied
        WriteConfirmed, // the echo equals the request; echo() holds it, received() is empty
    };

    // A read request goes out: every accumulation starts afresh.
    void startRead();
    // A write request is about to be built: the received bytes, the last
    // reply and the request start afresh (also when the write is then
    // refused before anything is sent).
    void prepareWrite();
    // The write request goes out.
    void startWrite(const QByteArray& request);
    // Neither request outstanding any more ("参数导入").
    void forgetRequest();
    // The port button: the last reply and its first bytes are forgotten.
    void forgetLastReply();
    // The write window passed without any event of the port.
    void dropReceived() { received_.clear(); }

    Outcome receive(const QByteArray& bytes);

    bool readPending() const { return readPending_; }
    bool writePending() const { return writePending_; }
    // Received since the request (at most receivedLimit bytes).
    const QByteArray& received() const { return received_; }
    // What was last decoded: a copy of received() after each event.
    const QByteArray& lastReply() const { return lastReply_; }
    // The second accumulation, kept across failed reads until the next read request.
    const QByteArray& accumulated() const { return accumulated_; }
    // The first 32 bytes of the last reply, compared with the request.
    const QByteArray& firstBytes() const { return firstBytes_; }
    // The last write request.
    const QByteArray& writeRequest() const { return writeRequest_; }
    // The echo of the last confirmed write.
    const QByteArray& echo() const { return echo_; }

private:
    bool readPending_ = false;
    bool writePending_ = false;
    QByteArray received_;
    QByteArray lastReply_;
    QByteArray accumulated_;
    QByteArray firstBytes_;
    QByteArray writeRequest_;
    QByteArray echo_;
};
