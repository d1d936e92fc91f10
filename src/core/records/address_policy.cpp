#include "records/address_policy.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The list's identity is its addresses in order, not the file's bytes: a
// copy saved again by a spreadsheet (other line ends, a byte order mark)
// stays the same pool, and so never hands out its addresses a second time.
QString listHash(const QList<quint16>& list)
{
    QByteArray text;
    for (const quint16 address : list)
        text += QByteArray::number(address) + '\n';
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(12));
}

// The first field of a CSV line, unquoted: comma, semicolon and tab separate.
QString firstField(const QString& line)
{
    static const QRegularExpression separator(QStringLiteral("[,;\\t]"));
    QString field = line.section(separator, 0, 0).trimmed();
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.mid(1, field.size() - 2).trimmed();
    return field;
}

bool hasDigit(const QString& text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

bool isDecimal(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace

QString AddressPolicy::poolPolicy() const
{
    switch (kind) {
    case Kind::Sequence:
        return QStringLiteral("seq:%1+%2").arg(start).arg(step);
    case Kind::List:
        return QStringLiteral("list:") + listHash(list);
    case Kind::PerUnit:
        return QStringLiteral("typed");
    }
    return QString();
}

// The '/' keeps these names apart from those of older records
// ("<module file>#<policy>"): a file name never holds one.
QString AddressPolicy::poolName(const QString& addressSpace) const
{
    return addressSpace + QLatin1Char('/') + poolPolicy();
}

bool isValidAddressSpace(const QString& name, QString* error)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    if (name.isEmpty() || allowed.match(name).hasMatch())
        return true;
    setError(error, QCoreApplication::translate("StationSetup", "地址空间名“%1”无效：最多 64 个字母、数字、“.”、“_”或“-”")
                        .arg(name));
    return false;
}

std::optional<quint16> AddressPolicy::addressAt(qint64 index) const
{
    if (index < 0)
        return std::nullopt;
    switch (kind) {
    case Kind::Sequence: {
        if (step < 1)
            return std::nullopt;
        const qint64 address = start + index * step;
        if (address > 65535)
            return std::nullopt;
        return quint16(address);
    }
    case Kind::List:
        if (index >= list.size())
            return std::nullopt;
        return list.at(index);
    case Kind::PerUnit:
        return std::nullopt;
    }
    return std::nullopt;
}

QList<quint16> readAddressList(const QString& path, QString* error)
{
    // A device or a pipe is no list: reading one could block or never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        setError(error, QCoreApplication::translate("StationSetup", "地址列表 %1 不是普通文件").arg(path));
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QCoreApplication::translate("StationSetup", "无法读取地址列表 %1：%2")
                            .arg(path, file.errorString()));
        return {};
    }
    const QByteArray content = file.read(largestAddressListBytes + 1);
    if (content.size() > largestAddressListBytes) {
        setError(error, QCoreApplication::translate("StationSetup", "地址列表 %1 太大（超过 %2 MB），不是地址列表")
                            .arg(path)
                            .arg(largestAddressListBytes / (1024 * 1024)));
        return {};
    }
    QString problem;
    const QList<quint16> list = parseAddressList(content, &problem);
    if (list.isEmpty())
        setError(error, QCoreApplication::translate("StationSetup", "地址列表 %1：%2").arg(path, problem));
    return list;
}

QList<quint16> parseAddressList(const QByteArray& content, QString* error)
{
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));

    QList<quint16> list;
    QHash<quint16, int> lineOfAddress;
    bool firstValue = true;
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNumber = n + 1;
        const QString field = firstField(lines.at(n));
        if (field.isEmpty())
            continue;
        // Only the first line with anything on it may be a header, and only
        // one without digits: "地址" or "address", never "12a".
        const bool header = firstValue && !hasDigit(field);
        firstValue = false;
        if (header)
            continue;
        const uint value = isDecimal(field) ? field.toUInt() : 0;
        if (value < 1 || value > 65535) {
            setError(error, QCoreApplication::translate("StationSetup", "第 %1 行：“%2”不是 1 到 65535 之间的地址")
                                .arg(lineNumber)
                                .arg(field));
            return {};
        }
        const quint16 address = quint16(value);
        if (lineOfAddress.contains(address)) {
            setError(error, QCoreApplication::translate("StationSetup", "第 %1 行：地址 %2 与第 %3 行重复")
                                .arg(lineNumber)
                                .arg(address)
                                .arg(lineOfAddress.value(address)));
            return {};
        }
        lineOfAddress.insert(address, lineNumber);
        list << address;
    }
    if (list.isEmpty())
        setError(error, QCoreApplication::translate("StationSetup", "没有任何地址"));
    return list;
}
