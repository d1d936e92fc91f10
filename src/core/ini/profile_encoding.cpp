/*
 * Tells a profile's encoding from its leading bytes and converts between such bytes and text. A
 * ProfileCodec is built for one encoding and keeps it: UTF-8 and UTF-16 go through Qt converters
 * made in the constructor, GBK through decodeGbk and encodeGbk. The round-trip test for lost text
 * is made for GBK alone.
 */
#include "ini/profile_encoding.h"

#include "system/operating_system.h"

namespace {

// Stateless makes each call stand alone, so half a character at the end of one line is not carried
// into the next. ConvertInitialBom keeps a leading mark as U+FEFF instead of dropping it.
constexpr auto kConverterFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool startsWith(QByteArrayView bytes, QByteArrayView prefix)
{
    // The size test comes first because first() must not ask for more bytes than there are.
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
    return QStringDecoder(); // GBK is the system's: decodeGbk
}

QStringEncoder encoderFor(ProfileEncoding encoding)
{
    switch (encoding) {
    case ProfileEncoding::Utf8: return QStringEncoder(QStringConverter::Utf8, kConverterFlags);
    case ProfileEncoding::Utf16Le: return QStringEncoder(QStringConverter::Utf16LE, kConverterFlags);
    case ProfileEncoding::Utf16Be: return QStringEncoder(QStringConverter::Utf16BE, kConverterFlags);
    case ProfileEncoding::Gbk: break;
    }
    return QStringEncoder(); // GBK is the system's: encodeGbk
}


} // namespace

ProfileEncoding detectProfileEncoding(QByteArrayView bytes)
{
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        return ProfileEncoding::Utf8;
    if (startsWith(bytes, "\xFF\xFE"))
        return ProfileEncoding::Utf16Le;
    if (startsWith(bytes, "\xFE\xFF"))
        return ProfileEncoding::Utf16Be;
    // Empty input and UTF-8 without a mark end up here as well.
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
    // Through uchar, as a signed char 0xFF would widen to 0xFFFF and spoil the other half of the
    // unit.
    const auto byteAt = [&](qsizetype i) { return char16_t(uchar(bytes[i])); };
    switch (encoding_) {
    // The bytes 5B 00 give 0x005B, "["; both offset and offset + 1 must lie within bytes.
    case ProfileEncoding::Utf16Le: return char16_t(byteAt(offset) | byteAt(offset + 1) << 8);
    case ProfileEncoding::Utf16Be: return char16_t(byteAt(offset) << 8 | byteAt(offset + 1));
    default: return byteAt(offset);
    }
}

QString ProfileCodec::decode(QByteArrayView bytes)
{
    if (encoding_ == ProfileEncoding::Gbk)
        return decodeGbk(bytes);
    return decoder_.decode(bytes);
}

QByteArray ProfileCodec::encode(const QString& text)
{
    QByteArray bytes = encoding_ == ProfileEncoding::Gbk ? encodeGbk(text) : QByteArray(encoder_.encode(text));
    // Loss shows as a round trip that gives other text. Once set, the flag stays for the codec's
    // life and the extra decoding is spared.
    if (encoding_ == ProfileEncoding::Gbk && !lostText_ && decode(bytes) != text)
        lostText_ = true;
    return bytes;
}
