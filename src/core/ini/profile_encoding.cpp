#include "ini/profile_encoding.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr auto kConverterFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool startsWith(QByteArrayView bytes, QByteArrayView prefix)
{
    return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

QStringDecoder decoderFor(ProfileEncoding encoding)
{
    switch (encoding) {
    case ProfileEncoding::Utf8: return QStringDecoder(QStringConverter::Utf8, kConverterFlags);
    case ProfileEncoding::Utf16Le: return QStringDecoder(QStringConverter::Utf16LE, kConverterFlags);
    case ProfileEncoding::Utf16Be: return QStringDecoder(QStringConverter::Utf16BE, kConverterFlags);
    case ProfileEncoding::Gbk: break;
    }
    return QStringDecoder("GBK", kConverterFlags);
}

QStringEncoder encoderFor(ProfileEncoding encoding)
{
    switch (encoding) {
    case ProfileEncoding::Utf8: return QStringEncoder(QStringConverter::Utf8, kConverterFlags);
    case ProfileEncoding::Utf16Le: return QStringEncoder(QStringConverter::Utf16LE, kConverterFlags);
    case ProfileEncoding::Utf16Be: return QStringEncoder(QStringConverter::Utf16BE, kConverterFlags);
    case ProfileEncoding::Gbk: break;
    }
    return QStringEncoder("GBK", kConverterFlags);
}

#ifdef Q_OS_WIN
// Qt has GBK only through ICU, which the Windows build lacks; Windows has it
// as code page 936. Decoded a character at a time, so that a broken
// sequence becomes U+FFFD and an ASCII byte after a lone lead byte stays
// itself, as with the GBK decoder elsewhere.
constexpr UINT gbkCodePage = 936;

QString decodeGbk(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80) {
            text.append(QChar(lead));
            continue;
        }
        if (lead == 0x80) {
            text.append(QChar(0x20AC));
            continue;
        }
        const bool pair = lead != 0xFF && i + 1 < bytes.size() && uchar(bytes[i + 1]) >= 0x40 && uchar(bytes[i + 1]) != 0x7F
            && uchar(bytes[i + 1]) != 0xFF;
        wchar_t unit = 0;
        if (pair && MultiByteToWideChar(gbkCodePage, MB_ERR_INVALID_CHARS, bytes.data() + i, 2, &unit, 1) == 1) {
            text.append(QChar(char16_t(unit)));
            ++i;
        } else {
            text.append(QChar::ReplacementCharacter);
        }
    }
    return text;
}

QByteArray encodeGbk(const QString& text)
{
    // Nothing beyond the BMP is in GBK: one "?" for each such character, not
    // one for each of its two UTF-16 units.
    QString bmp;
    bmp.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        bmp.append(pair ? QChar(u'?') : text[i]);
        i += pair ? 1 : 0;
    }
    if (bmp.isEmpty())
        return QByteArray();
    const auto* units = reinterpret_cast<const wchar_t*>(bmp.utf16());
    const int size = WideCharToMultiByte(gbkCodePage, 0, units, int(bmp.size()), nullptr, 0, "?", nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(gbkCodePage, 0, units, int(bmp.size()), bytes.data(), size, "?", nullptr);
    return bytes;
}
#endif

} // namespace

ProfileEncoding detectProfileEncoding(QByteArrayView bytes)
{
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        return ProfileEncoding::Utf8;
    if (startsWith(bytes, "\xFF\xFE"))
        return ProfileEncoding::Utf16Le;
    if (startsWith(bytes, "\xFE\xFF"))
        return ProfileEncoding::Utf16Be;
    return ProfileEncoding::Gbk;
}

qsizetype byteOrderMarkSize(ProfileEncoding encoding)
{
    switch (encoding) {
    case ProfileEncoding::Utf8: return 3;
    case ProfileEncoding::Utf16Le:
    case ProfileEncoding::Utf16Be: return 2;
    case ProfileEncoding::Gbk: break;
    }
    return 0;
}

QByteArray gbkFileAsUtf8(QByteArrayView bytes)
{
    return QByteArray("\xEF\xBB\xBF") + ProfileCodec(ProfileEncoding::Gbk).decode(bytes).toUtf8();
}

ProfileCodec::ProfileCodec(ProfileEncoding encoding)
    : encoding_(encoding), decoder_(decoderFor(encoding)), encoder_(encoderFor(encoding))
{
}

int ProfileCodec::unitSize() const
{
    const bool wide = encoding_ == ProfileEncoding::Utf16Le || encoding_ == ProfileEncoding::Utf16Be;
    return wide ? 2 : 1;
}

char16_t ProfileCodec::unitAt(QByteArrayView bytes, qsizetype offset) const
{
    const auto byteAt = [&](qsizetype i) { return char16_t(uchar(bytes[i])); };
    switch (encoding_) {
    case ProfileEncoding::Utf16Le: return char16_t(byteAt(offset) | byteAt(offset + 1) << 8);
    case ProfileEncoding::Utf16Be: return char16_t(byteAt(offset) << 8 | byteAt(offset + 1));
    default: return byteAt(offset);
    }
}

QString ProfileCodec::decode(QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    if (encoding_ == ProfileEncoding::Gbk)
        return decodeGbk(bytes);
#endif
    // The GBK decoder silently drops a lead byte left without its partner at
    // the end of the input; a line break after it makes it show as U+FFFD.
    if (encoding_ == ProfileEncoding::Gbk && !bytes.isEmpty() && uchar(bytes.back()) >= 0x80) {
        QString text = decoder_.decode(bytes.toByteArray() + '\n');
        text.chop(1);
        return text;
    }
    return decoder_.decode(bytes);
}

QByteArray ProfileCodec::encode(const QString& text)
{
#ifdef Q_OS_WIN
    QByteArray bytes = encoding_ == ProfileEncoding::Gbk ? encodeGbk(text) : QByteArray(encoder_.encode(text));
#else
    QByteArray bytes = encoder_.encode(text);
#endif
    if (encoding_ == ProfileEncoding::Gbk && !lostText_ && decode(bytes) != text)
        lostText_ = true;
    return bytes;
}
