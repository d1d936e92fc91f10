/*
 * Words a PortDiagnosis for the person at the screen. portDiagnosisText() chooses by kind and
 * hands refused permissions to permissionText() and held devices to inUseText(). Both only read
 * what the diagnosis already holds, and nothing here looks at the system again. The sentences go
 * through translate() under one context, so the installed translator decides the language.
 */
#include "serial/port_diagnosis_text.h"

#include <QCoreApplication>

namespace {

QString permissionText(const PortDiagnosis& diagnosis)
{
    const DevicePermissions& d = diagnosis.permissions;
    // Passing both values to one arg() call fills the places in a single pass, so a percent sign
    // inside a port or user name is not taken for a place.
    const QString head = QCoreApplication::translate("PortDiagnosis", "无权打开 %1：当前用户 %2 没有使用该设备的权限。").arg(diagnosis.port, d.userName);
    const QString askAdministrator = QCoreApplication::translate("PortDiagnosis", "请联系管理员为该设备开放读写权限（例如添加一条 udev 规则）。");
    switch (diagnosis.remedy()) {
    case PortDiagnosis::Remedy::JoinGroup:
        return head + QCoreApplication::translate("PortDiagnosis", "设备属于用户组 %1，请用命令 sudo usermod -aG %1 %2 加入该组，然后注销并重新登录。")
                          .arg(d.groupName, d.userName);
    case PortDiagnosis::Remedy::LogInAgain:
        return head + QCoreApplication::translate("PortDiagnosis", "用户 %2 已加入设备所属的用户组 %1，只差重新登录：请注销并重新登录。")
                          .arg(d.groupName, d.userName);
    case PortDiagnosis::Remedy::AskAdministrator:
        // Three different situations end in this remedy, so the text is chosen below from the
        // facts themselves.
        break;
    }
    // The mode is shown in octal as chmod takes it: decimal 384 becomes "600", then "0600".
    const QString mode = QString::number(d.mode, 8).rightJustified(4, QLatin1Char('0'));
    // With this remedy, a group that gives access means the user is already a member and was
    // refused all the same.
    if (diagnosis.groupGivesAccess())
        return head + QCoreApplication::translate("PortDiagnosis", "设备属于用户组 %1，用户 %2 已在该组中，但设备的权限设置不允许读写。").arg(d.groupName, d.userName)
            + askAdministrator;
    if (d.groupIsRoot)
        return head + QCoreApplication::translate("PortDiagnosis", "设备属于用户 %1 和用户组 %2（权限 %3），不应为使用串口加入该组。")
                          .arg(d.ownerName, d.groupName, mode)
            + askAdministrator;
    // What remains is a group other than root without both rights: mode 0640 gives it read but no
    // write.
    return head + QCoreApplication::translate("PortDiagnosis", "设备属于用户 %1 和用户组 %2（权限 %3），该组的成员也不能读写，加入该组无济于事。")
                      .arg(d.ownerName, d.groupName, mode)
        + askAdministrator;
}

QString inUseText(const PortDiagnosis& d)
{
    // The diagnosis made from a Windows error leaves holderSought false, so the text must not
    // claim that a search failed.
    if (!d.holder && !d.holderSought)
        return QCoreApplication::translate("PortDiagnosis", "%1 正被其他程序占用，请先关闭该程序。").arg(d.port);
    // No lock names it: said, rather than guessed from who has the device open.
    if (!d.holder)
        return QCoreApplication::translate("PortDiagnosis", "%1 正被其他程序占用（无法查明是哪个程序：它没有留下可见的锁），请先关闭该程序。").arg(d.port);
    const QString holder = QCoreApplication::translate("PortDiagnosis", "%1（进程 %2）").arg(d.holder->name).arg(d.holder->pid);
    return QCoreApplication::translate("PortDiagnosis", "%1 正被其他程序 %2 占用，请先关闭该程序。").arg(d.port, holder);
}

// The system's own words, where they add something.
QString withSystemText(const QString& text, const PortDiagnosis& d)
{
    return d.systemText.isEmpty() ? text : text + QCoreApplication::translate("PortDiagnosis", "（系统提示：%1）").arg(d.systemText);
}

} // namespace

QString portDiagnosisText(const PortDiagnosis& d)
{
    switch (d.kind) {
    case PortDiagnosis::Kind::None:
        break;
    case PortDiagnosis::Kind::Unassigned:
        return QCoreApplication::translate("PortDiagnosis", "%1 没有对应的串口设备").arg(d.port);
    case PortDiagnosis::Kind::Gone:
        return withSystemText(QCoreApplication::translate("PortDiagnosis", "%1 已不存在：设备可能已被拔出或已断开。").arg(d.port), d);
    case PortDiagnosis::Kind::NoPermission:
        return permissionText(d);
    case PortDiagnosis::Kind::InUse:
        return withSystemText(inUseText(d), d);
    case PortDiagnosis::Kind::Other:
        // systemText is part of this sentence already; withSystemText() would say it twice.
        return QCoreApplication::translate("PortDiagnosis", "%1 无法打开：%2").arg(d.port, d.systemText);
    }
    return QString();
}
