/*
 * Turns a refused station option into a sentence for the operator. A refusal is plain data, built
 * by refusalOf() or outOfRangeRefusal(), and gets its words only when refusalText() is called, so
 * one refusal can be worded for a command line or for the window. refusalText() takes the option's
 * name from stationOptionName() and picks the sentence by problem. No state is kept between calls.
 */
#include "station/station_option_refusal.h"

#include "station/station_command_options.h"
#include "system/operating_system.h"
#include "text/printable_text.h"

#include <QCoreApplication>

// The context of the words, for Qt Linguist.
class StationOptions {
    // Gives the free functions below a tr() to call. Translations are looked up under this class
    // name, so renaming it would leave existing ones unfound.
    Q_DECLARE_TR_FUNCTIONS(StationOptions)
};

namespace {

QString fieldName(StationOption option)
{
    switch (option) {
    case StationOption::File: return StationOptions::tr("模块配置文件");
    case StationOption::Port: return StationOptions::tr("串口");
    case StationOption::Start: return StationOptions::tr("起始地址");
    case StationOption::Step: return StationOptions::tr("地址步长");
    case StationOption::AddressList: return StationOptions::tr("地址列表");
    case StationOption::Typed: return StationOptions::tr("逐个输入地址");
    case StationOption::Hardware: return StationOptions::tr("允许的硬件编号");
    case StationOption::Software: return StationOptions::tr("允许的软件版本");
    case StationOption::Records: return StationOptions::tr("记录位置");
    case StationOption::AddressSpace: return StationOptions::tr("地址空间");
    case StationOption::StationName: return StationOptions::tr("工位名称");
    case StationOption::Poll: return StationOptions::tr("轮询间隔");
    case StationOption::ResponseTime: return StationOptions::tr("应答等待时间");
    case StationOption::Bindings: return StationOptions::tr("适配器绑定文件");
    case StationOption::Lease: return StationOptions::tr("每次租用的地址数");
    }
    // Reached only by a value outside the enumerators; with no default above, a compiler can warn
    // when a new option has no name.
    return QString();
}

} // namespace

QString stationOptionName(StationOption option, StationOptionNaming naming)
{
    // A table name such as "start" is stored without dashes and becomes "--start" here.
    return naming == StationOptionNaming::CommandLine
               ? QStringLiteral("--") + QLatin1String(stationCommandOption(option).name)
               : fieldName(option);
}

QString refusalText(const StationOptionRefusal& refusal, StationOptionNaming naming)
{
    const QString name = stationOptionName(refusal.option, naming);
    // A value is shown as typed, but never with a character that could forge a line.
    const QString value = printableText(refusal.value);
    switch (refusal.problem) {
    case StationOptionProblem::Missing:
        // File and Port say what the choice is for; other options, such as AddressList, get the
        // general sentence below.
        if (refusal.option == StationOption::File)
            return StationOptions::tr("请选择%1：写入每个模块的参数文件").arg(name);
        if (refusal.option == StationOption::Port)
            return StationOptions::tr("请至少选择一个%1：每个串口一条工位线").arg(name);
        return StationOptions::tr("请选择%1").arg(name);
    case StationOptionProblem::NotAPort:
        return StationOptions::tr("%1 应为 COM1、COM2、COM3、COM4 或设备路径，不是“%2”").arg(name, value);
    case StationOptionProblem::PortTwice:
        return StationOptions::tr("%1 “%2”选择了两次：每条工位线需要自己的串口").arg(name, value);
    case StationOptionProblem::PoliciesTogether:
        // Names every address option whichever one the refusal carries; Start and Step share a
        // slash because together they are one policy.
        return StationOptions::tr("只能选择一种地址方式：%1/%2、%3 或 %4")
            .arg(stationOptionName(StationOption::Start, naming), stationOptionName(StationOption::Step, naming),
                 stationOptionName(StationOption::AddressList, naming), stationOptionName(StationOption::Typed, naming));
    case StationOptionProblem::OutOfRange:
        // Chained arg() calls rescan the text, so the typed value goes in last: a "%3" typed by
        // the operator is not filled with the highest bound.
        return StationOptions::tr("%1 必须是 %2 到 %3 之间的整数，不是“%4”").arg(name).arg(refusal.lowest).arg(refusal.highest).arg(value);
    case StationOptionProblem::UnusableAddressList:
    case StationOptionProblem::UnusableBindings:
        return StationOptions::tr("%1 不能使用：%2").arg(name, refusal.detail);
    case StationOptionProblem::NotNumberList:
        return StationOptions::tr("%1 应为 0 到 255 之间的数，以逗号分隔：%2").arg(name, refusal.detail);
    case StationOptionProblem::PasswordInRecords:
        // The value is left out of this sentence, so a password cannot be echoed.
        return StationOptions::tr("%1 中不能写密码：请把密码放在 PGPASSWORD 环境变量或 %2 文件中").arg(name, postgresPasswordFile());
    case StationOptionProblem::NotAnAddressSpace:
        return StationOptions::tr("%1 “%2”无效：最多 64 个字母、数字、“.”、“_”或“-”").arg(name, value);
    case StationOptionProblem::ControlCharacters:
        return StationOptions::tr("%1 不能含有控制字符（换行、制表符、转义符等）").arg(name);
    }
    return QString();
}

// Leaves detail empty and the range at 0 to 0; a problem whose sentence shows detail needs it set
// by the caller.
StationOptionRefusal refusalOf(StationOption option, StationOptionProblem problem, const QString& value)
{
    StationOptionRefusal refused;
    refused.option = option;
    refused.problem = problem;
    refused.value = value;
    return refused;
}

// Checks nothing itself: the bounds are only stored for the sentence, which words them as
// inclusive.
StationOptionRefusal outOfRangeRefusal(StationOption option, const QString& value, int lowest, int highest)
{
    StationOptionRefusal refused = refusalOf(option, StationOptionProblem::OutOfRange, value);
    refused.lowest = lowest;
    refused.highest = highest;
    return refused;
}
