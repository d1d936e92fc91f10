#include "wire/module_frames.h"

#include "wire/reply_fields.h"

namespace {

constexpr int unconfiguredFillSize = 31;
constexpr char filler = char(0xFF);

constexpr int parameterFrameHeaderSize = 4;

// The parameters follow each other between the header and the checksum of
// a write request.
constexpr bool parametersFitTheWriteRequest()
{
    int end = parameterFrameHeaderSize;
    for (int k = 0; k < moduleParameterCount; ++k) {
        const ReplyFieldPlace place = replyFieldPlaces[k];
        if (place.offset < end || place.size < 1)
            return false;
        end = place.offset + place.size;
    }
    return end <= writeChecksumOffset;
}
static_assert(parametersFitTheWriteRequest(), "a parameter's place lies between the header and the checksum");

QByteArray withChecksum(QByteArray frame)
{
    frame.append(char(checksumOf(frame)));
    return frame;
}

// The field's value in its bytes, high byte first.
void putField(QByteArray& frame, ReplyField field, int value)
{
    const ReplyFieldPlace place = placeOf(field);
    for (int k = place.size - 1; k >= 0; --k, value >>= 8)
        frame[place.offset + k] = char(value & 0xFF);
}

// The header, then filler up to the checksum, with the parameters in place.
QByteArray parameterFrame(const ModuleState& s, int sizeBeforeChecksum)
{
    QByteArray frame = parameterFrameHeader();
    frame.append(QByteArray(sizeBeforeChecksum - frame.size(), filler));
    for (const ModuleParameterRow& row : moduleParameterRows)
        putField(frame, row.field, s[row.parameter]);
    return frame;
}

// The parameters of a frame, codes as they stand.
ModuleParameterCodes codesOf(const QByteArray& frame)
{
    ModuleParameterCodes codes{};
    for (const ModuleParameterRow& row : moduleParameterRows)
        codes[indexOf(row.parameter)] = quint16(replyFieldValue(frame, row.field));
    return codes;
}

} // namespace

QByteArray readRequestHeader()
{
    return QByteArray::fromHex("91929394");
}

QByteArray parameterFrameHeader()
{
    return QByteArray::fromHex("E1E2E3E4");
}

QByteArray unconfiguredReplyFill()
{
    return QByteArray(unconfiguredFillSize, filler);
}

quint8 checksumOf(const QByteArray& bytesBeforeChecksum)
{
    quint8 sum = 0;
    for (const char byte : bytesBeforeChecksum)
        sum = quint8(sum + quint8(byte));
    return sum;
}

int nextReadSequence(int sequence)
{
    return (sequence + 1) % 10;
}

QByteArray readRequestFrame(int sequence)
{
    QByteArray frame = readRequestHeader();
    frame.append(char(sequence));
    frame.append(char(readCommand));
    return withChecksum(frame);
}

QByteArray writeRequestFrame(const ModuleState& parameters)
{
    return withChecksum(parameterFrame(parameters, writeRequestSize - 1));
}

QByteArray readReplyFrame(const ModuleState& state)
{
    QByteArray frame = state.configured ? parameterFrame(state, readReplyMeaningfulSize)
                                        : unconfiguredReplyFill() + QByteArray(readReplyMeaningfulSize - unconfiguredFillSize, '\0');
    putField(frame, ReplyField::Hardware, state.hardwareNumber);
    putField(frame, ReplyField::Software, state.softwareVersion);
    return withChecksum(frame);
}

ModuleState stateAfterWrite(const ModuleState& current, const QByteArray& writeRequest)
{
    ModuleState next = current;
    next.codes = codesOf(writeRequest);
    // A module keeps running at its rate when told one it cannot run at.
    if (!serialBaudRateOfCode(next[ModuleParameter::SerialBaud]))
        next[ModuleParameter::SerialBaud] = current[ModuleParameter::SerialBaud];
    next.configured = true;
    return next;
}

ModuleState parametersOfFrame(const QByteArray& frame)
{
    // As the frame has it, known or not: a reader must see the code that came.
    ModuleState parameters;
    parameters.codes = codesOf(frame);
    return parameters;
}
