#pragma once

#include "config_window/write_check.h"

#include <QString>

// A failure box's text: the headline, an empty line, and what to check.
inline QString withConnectionAdvice(const QString& headline)
{
    return headline + QStringLiteral("\r\n\r\n 请检查 模块的正确连接 以及　电路线路 ");
}

// The title of every protocol result box.
inline QString promptTitle()
{
    return QStringLiteral("提示");
}

// The title of the notices about the port and the help document.
inline QString noticeTitle()
{
    return QStringLiteral("温馨提醒您");
}

// Why "写器件" sends nothing.
inline QString emptyAddressRefusal()
{
    return QStringLiteral(" 地址不能为空  ！");
}

inline QString addressRangeRefusal()
{
    return QStringLiteral(" 地址须在 1~65535 之间  ！");
}

inline QString portClosedRefusal()
{
    return QStringLiteral("  请先打开 串口 进行通信  ！");
}

// Names the editor field whose code cannot go out as the list shows it.
inline QString writeFieldRefusal(WriteField field)
{
    switch (field) {
    case WriteField::TransferType: return QStringLiteral(" 请选择传输类型  ！");
    case WriteField::ByteLength: return QStringLiteral(" 定字节长度 无效，请从列表中选择  ！");
    case WriteField::FrameLength: return QStringLiteral(" 定帧长度 无效，请从列表中选择  ！");
    case WriteField::LineBaud: return QStringLiteral(" 线上波特率 无效，请从列表中选择  ！");
    case WriteField::PortBaud: return QStringLiteral(" 串口波特率 无效，请从列表中选择  ！");
    case WriteField::Frequency: return QStringLiteral(" 频点 无效，请从列表中选择  ！");
    }
    return QString();
}
