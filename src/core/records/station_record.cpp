/*
 * Translates reasons and results of attempts between the enumerators, the codes kept in the
 * records and the words shown to operators. Reason codes come from one table read in both
 * directions, while the long and short texts come from two switches that look up the translation
 * on each call. Result codes are spelled out in one switch, which the reverse lookup calls for its
 * comparisons. Nothing here keeps state, so calls may come in any order. A new reason needs a
 * table row and a case in both text switches.
 */
#include "records/station_record.h"

#include <QCoreApplication>

namespace {

// One row of the table below. The code points at a string literal, so it stays valid for the whole
// run and nobody frees it.
struct ReasonEntry {
    StationReason reason;
    const char* code;
};

// The stored codes: supervisors look rows up by them, so they never change.
const ReasonEntry reasonCodes[] = {
    {StationReason::None, ""},
    {StationReason::NoAnswer, "no-answer"},
    {StationReason::BadReply, "bad-reply"},
    {StationReason::Unconfigured, "unconfigured"},
    {StationReason::HardwareRefused, "hardware-refused"},
    {StationReason::SoftwareRefused, "software-refused"},
    {StationReason::WrongEcho, "wrong-echo"},
    {StationReason::NoEcho, "no-echo"},
    {StationReason::ReadBackDiffers, "read-back-differs"},
    {StationReason::PortLost, "port-lost"},
    {StationReason::AddressesExhausted, "addresses-exhausted"},
    {StationReason::RecordsUnavailable, "records-unavailable"},
    {StationReason::RecordsReplaced, "records-replaced"},
    {StationReason::Interrupted, "interrupted"},
    {StationReason::AdapterChanged, "adapter-changed"},
    {StationReason::LeaseExhausted, "lease-exhausted"},
};

} // namespace

// Scans the table from the top, so if a reason had two rows the first would decide which code is
// written.
QString reasonCode(StationReason reason)
{
    for (const ReasonEntry& entry : reasonCodes) {
        if (entry.reason == reason)
            return QString::fromLatin1(entry.code);
    }
    // Reached only by a reason without a row. The null string raises no alarm, so a forgotten row
    // shows up only in what the caller does with it.
    return QString();
}

// The inverse of reasonCode over the same table. The comparison is exact and case-sensitive:
// "no-echo" gives NoEcho, "No-Echo" gives nothing.
std::optional<StationReason> reasonOfCode(const QString& code)
{
    for (const ReasonEntry& entry : reasonCodes) {
        if (code == QLatin1String(entry.code))
            return entry.reason;
    }
    // An unknown code yields no value rather than StationReason::None, so that a caller can tell
    // "no reason" from "a code not known here".
    return std::nullopt;
}

// Each text spelled out where lupdate finds it; what the operator does next
// is part of the text wherever there is something to do.
QString reasonText(StationReason reason)
{
    // There is no default label, so a compiler that warns about switches can name an enumerator
    // left without a case. The Chinese literals are also the lookup keys: rewording one loses its
    // translation until the translation files follow.
    switch (reason) {
    case StationReason::None:
        return QString();
    case StationReason::NoAnswer:
        return QCoreApplication::translate("StationReason", "模块中途停止应答：请检查模块是否插好");
    case StationReason::BadReply:
        return QCoreApplication::translate("StationReason", "模块应答不完整");
    case StationReason::Unconfigured:
        return QCoreApplication::translate("StationReason", "写入后回读，模块仍为未配置状态");
    // Both refusals tell the operator that nothing was written, which must stay true of the step
    // at which they are raised.
    case StationReason::HardwareRefused:
        return QCoreApplication::translate("StationReason", "硬件编号不在允许范围内，未写入");
    case StationReason::SoftwareRefused:
        return QCoreApplication::translate("StationReason", "软件版本不在允许范围内，未写入");
    case StationReason::WrongEcho:
        return QCoreApplication::translate("StationReason", "模块回显的内容与写入请求不一致");
    case StationReason::NoEcho:
        return QCoreApplication::translate("StationReason", "写入请求发出后模块没有回显");
    case StationReason::ReadBackDiffers:
        return QCoreApplication::translate("StationReason", "回读的参数与配置文件不一致");
    case StationReason::PortLost:
        return QCoreApplication::translate("StationReason", "串口已断开：请检查串口适配器");
    case StationReason::AddressesExhausted:
        return QCoreApplication::translate("StationReason", "地址已用完，本工位停止");
    // This text promises that work resumes by itself; the next one asks the operator to check the
    // records and start the run again. Swapping them would leave a lane waiting for nobody.
    case StationReason::RecordsUnavailable:
        return QCoreApplication::translate("StationReason", "无法访问记录数据库，暂停写入，恢复后自动继续");
    case StationReason::RecordsReplaced:
        return QCoreApplication::translate("StationReason", "记录数据库已被删除、替换或损坏，本通道暂停且不再写入：请检查记录后重新开始运行");
    case StationReason::Interrupted:
        return QCoreApplication::translate("StationReason", "工位在记录结果之前意外停止，结果未知");
    case StationReason::AdapterChanged:
        return QCoreApplication::translate("StationReason", "串口适配器不是本通道绑定的那个，本通道暂停且不写入：请插回绑定的适配器，或重新绑定");
    case StationReason::LeaseExhausted:
        return QCoreApplication::translate("StationReason", "本工位租用的地址已用完，且无法访问共享记录数据库：暂停，恢复后自动继续");
    }
    // Reached only by a value that matches no enumerator, such as an integer cast to the type.
    return QString();
}

// Shares the translation context "StationReason" with reasonText, but its source texts differ from
// the long ones, so each form has its own translation entry.
QString reasonShortText(StationReason reason)
{
    switch (reason) {
    case StationReason::None:
        return QString();
    case StationReason::NoAnswer:
        return QCoreApplication::translate("StationReason", "停止应答");
    case StationReason::BadReply:
        return QCoreApplication::translate("StationReason", "应答不完整");
    case StationReason::Unconfigured:
        return QCoreApplication::translate("StationReason", "仍未配置");
    case StationReason::HardwareRefused:
        return QCoreApplication::translate("StationReason", "硬件号不符");
    case StationReason::SoftwareRefused:
        return QCoreApplication::translate("StationReason", "软件版本不符");
    case StationReason::WrongEcho:
        return QCoreApplication::translate("StationReason", "回显不符");
    case StationReason::NoEcho:
        return QCoreApplication::translate("StationReason", "没有回显");
    case StationReason::ReadBackDiffers:
        return QCoreApplication::translate("StationReason", "回读不符");
    case StationReason::PortLost:
        return QCoreApplication::translate("StationReason", "串口断开");
    case StationReason::AddressesExhausted:
        return QCoreApplication::translate("StationReason", "地址用完");
    case StationReason::RecordsUnavailable:
        return QCoreApplication::translate("StationReason", "记录不可用");
    case StationReason::RecordsReplaced:
        return QCoreApplication::translate("StationReason", "记录被替换");
    case StationReason::Interrupted:
        return QCoreApplication::translate("StationReason", "意外中断");
    case StationReason::AdapterChanged:
        return QCoreApplication::translate("StationReason", "适配器变了");
    case StationReason::LeaseExhausted:
        return QCoreApplication::translate("StationReason", "租用地址用完");
    }
    return QString();
}

// The only place where the result codes are spelled; resultOfCode compares against what this
// returns, so both directions stay in step.
QString resultCode(StationRecord::Result result)
{
    switch (result) {
    case StationRecord::Result::Started:
        return QStringLiteral("STARTED");
    case StationRecord::Result::Pass:
        return QStringLiteral("PASS");
    case StationRecord::Result::Fail:
        return QStringLiteral("FAIL");
    }
    return QString();
}

// Tries each listed result in turn: "PASS" misses on Started and matches on Pass, while "pass"
// matches none and gives no value.
std::optional<StationRecord::Result> resultOfCode(const QString& code)
{
    // No compiler warning guards this list: a result added to the enum but not here could be
    // turned into a code and never read back.
    for (const StationRecord::Result result :
         {StationRecord::Result::Started, StationRecord::Result::Pass, StationRecord::Result::Fail}) {
        if (code == resultCode(result))
            return result;
    }
    return std::nullopt;
}
