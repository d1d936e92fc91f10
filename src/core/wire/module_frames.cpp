#include "wire/module_frames.h"
#include "wire/frame_text.h"

namespace {

constexpr int fillerSize = 20;

QByteArray withChecksum(QByteArray frame)
{
    frame.append(char(checksumOf(frame)));
    return frame;
}

// Bytes 5 to 11, shared by the write request and the read reply.
QByteArray parameterBytes(const ModuleState& s)
{
    QByteArray bytes;
    for (const quint8 code : {s.typeCode, s.lengthCode, s.lineBaudCode, s.serialBaudCode, s.frequencyCode})
        bytes.append(char(code));
    bytes.append(char(s.address >> 8));
    bytes.append(char(s.address & 0xFF));
    return bytes;
}

quint8 byteAt(const QByteArray& frame, int number)
{
    return quint8(frame.at(number - 1));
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

QByteArray readRequestFrame(int sequence)
{
    return withChecksum(readRequestHeader() + char(sequence) + char(0x01));
}

QByteArray writeRequestFrame(const ModuleState& parameters)
{
    return withChecksum(parameterFrameHeader() + parameterBytes(parameters) + QByteArray(fillerSize, char(0xFF)));
}

QByteArray readReplyFrame(const ModuleState& state)
{
    QByteArray frame = state.configured
        ? parameterFrameHeader() + parameterBytes(state) + QByteArray(fillerSize, char(0xFF))
        : QByteArray(31, char(0xFF));
    frame.append(char(state.hardwareNumber));
    frame.append(char(state.softwareVersion));
    return withChecksum(frame);
}

ModuleState stateAfterWrite(const ModuleState& current, const QByteArray& writeRequest)
{
    ModuleState next = current;
    next.typeCode = byteAt(writeRequest, 5);
    next.lengthCode = byteAt(writeRequest, 6);
    next.lineBaudCode = byteAt(writeRequest, 7);
    if (serialBaudRateOfCode(byteAt(writeRequest, 8)))
        next.serialBaudCode = byteAt(writeRequest, 8);
    next.frequencyCode = byteAt(writeRequest, 9);
    next.address = quint16(byteAt(writeRequest, 10) << 8 | byteAt(writeRequest, 11));
    next.configured = true;
    return next;
}

ModuleState parametersOfFrame(const QByteArray& frame)
{
    ModuleState parameters = stateAfterWrite(ModuleState{}, frame);
    // As the frame has it, known or not: a module keeps its rate on an
    // unknown code, but a reader must see the code that came.
    parameters.serialBaudCode = byteAt(frame, 8);
    return parameters;
}
