#pragma once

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
