/*
 * Builds the message for a file that could not be saved from the failure's cause and the system's
 * error text.
 */
#include "config_window/file_messages.h"

namespace {

QString causeText(ProfileWriteFailure::Cause cause)
{
    using Cause = ProfileWriteFailure::Cause;
    // Cause::None leaves the switch and gives an empty text.
    switch (cause) {
    case Cause::NotAFile: return QStringLiteral("该路径不是文件");
    case Cause::ReadOnlyFile: return QStringLiteral("文件为只读");
    case Cause::Unreadable: return QStringLiteral("无法读取文件原有的内容");
    case Cause::CutEncoding: return QStringLiteral("文件的编码残缺，写入的内容将无法读回");
    case Cause::LineBreak: return QStringLiteral("名称或数值中含有换行符，该项未保存");
    case Cause::CannotCreate: return QStringLiteral("无法在该文件夹中建立文件");
    case Cause::CannotWrite: return QStringLiteral("写入文件失败");
    case Cause::None: break;
    }
    return QString();
}

} // namespace

QString saveFailureText(const QString& path, const ProfileWriteFailure& failure)
{
    QString reason = causeText(failure.cause);
    if (!failure.systemError.isEmpty())
        reason += QStringLiteral("：") + failure.systemError;
    // The two-argument arg fills both places in one pass, so a "%2" inside the path stays as it
    // is.
    return QStringLiteral("  文件保存失败 ！\r\n%1\r\n%2").arg(path, reason);
}
