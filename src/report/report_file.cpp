/*
 * Tells the report's form from its path and saves the finished bytes. Whether a path names a
 * report and which form it has come from one test, so the two answers agree.
 */
#include "report_file.h"

#include "ini/whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::optional<ShiftReportFormat> shiftReportFormatOf(const QString& path)
{
    // suffix() is what follows the last dot: shift.v2.PDF gives pdf, a name without a dot an empty
    // text and so no format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return ShiftReportFormat::Pdf;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ShiftReportFormat::Html;
    return std::nullopt;
}

bool isShiftReportPath(const QString& path)
{
    return shiftReportFormatOf(path).has_value();
}

bool saveShiftReport(const QByteArray& document, const QString& path, QString* error)
{
    QString reason;
    if (saveWholeFile(path, document, &reason))
        return true;
    if (error)
        *error = QCoreApplication::translate("ShiftReport", "无法写入报告 %1：%2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}
