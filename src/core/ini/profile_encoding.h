#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

// Profile files are GBK text unless they begin with a byte-order mark.
enum class ProfileEncoding { Gbk, Utf8, Utf16Le, Utf16Be };

ProfileEncoding detectProfileEncoding(QByteArrayView bytes);
qsizetype byteOrderMarkSize(ProfileEncoding encoding);

// The bytes of a GBK profile file as UTF-8 with a byte-order mark: the same
// lines, readable as before. Bytes GBK cannot decode become U+FFFD.
QByteArray gbkFileAsUtf8(QByteArrayView bytes);

// Converts between a profile file's bytes and text. Lines and their marks
// ("[", "=", ";") are found on code units (bytes, or 16-bit units for
// UTF-16), so lines that are not changed never need to be re-encoded.
class ProfileCodec {
public:
    explicit ProfileCodec(ProfileEncoding encoding);

    int unitSize() const;
    // The code unit that starts at byte offset.
    char16_t unitAt(QByteArrayView bytes, qsizetype offset) const;

    QString decode(QByteArrayView bytes);
    QByteArray encode(const QString& text);
    // Whether an encode so far met text the encoding cannot hold (emoji and
    // most accented letters in GBK, which writes them as "?").
    bool lostText() const { return lostText_; }

private:
    ProfileEncoding encoding_;
    QStringDecoder decoder_;
    QStringEncoder encoder_;
    bool lostText_ = false;
};
