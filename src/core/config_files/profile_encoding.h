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

private:
    ProfileEncoding encoding_;
    QStringDecoder decoder_;
    QStringEncoder encoder_;
};
