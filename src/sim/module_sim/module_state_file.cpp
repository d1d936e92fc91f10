/*
 * Reads and writes the module state as text, one key to a line. A single table of number fields
 * drives both directions: each entry holds a key, its allowed range and the functions that store
 * and fetch the value, so a field added there is both saved and loaded. The configured flag is no
 * number and is handled apart in both. Loading checks each value before storing it and gives up at
 * the first bad line, returning no state at all.
 */
#include "module_sim/module_state_file.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <functional>

namespace {

// Every number field of the file, with its range and where it lives.
struct NumberKey {
    QString key;
    uint minimum;
    uint maximum;
    // Takes the number already checked against the range, since storing narrows it to the field's
    // type.
    std::function<void(ModuleState&, uint)> store;
    std::function<uint(const ModuleState&)> fetch;
};

const QList<NumberKey>& numberKeys()
{
    // Built once, on the first call. The order of the entries is also the order of the lines in a
    // saved file.
    static const QList<NumberKey> keys = [] {
        QList<NumberKey> numbers;
        for (const ModuleParameterRow& row : moduleParameterRows) {
            // Copied so that the functions below capture the parameter itself and not the loop's
            // reference.
            const ModuleParameter parameter = row.parameter;
            numbers.append({QLatin1String(row.stateKey), row.smallestHeldCode, row.largestHeldCode,
                            [parameter](ModuleState& s, uint v) { s[parameter] = quint16(v); },
                            [parameter](const ModuleState& s) -> uint { return s[parameter]; }});
        }
        numbers.append({QStringLiteral("hardware"), 0, 255, [](ModuleState& s, uint v) { s.hardwareNumber = quint8(v); },
                        [](const ModuleState& s) -> uint { return s.hardwareNumber; }});
        numbers.append({QStringLiteral("software"), 0, 255, [](ModuleState& s, uint v) { s.softwareVersion = quint8(v); },
                        [](const ModuleState& s) -> uint { return s.softwareVersion; }});
        return numbers;
    }();
    return keys;
}

const char configuredKey[] = "configured";

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Stores one "key=value" pair; false with a reason for a bad value.
bool storeValue(ModuleState& state, const QString& key, const QString& value, QString* reason)
{
    // Only the exact lower-case words pass; anything else, such as 1 or True, is an error.
    if (key == QLatin1String(configuredKey)) {
        if (value != QLatin1String("true") && value != QLatin1String("false")) {
            *reason = QStringLiteral("expected true or false");
            return false;
        }
        state.configured = value == QLatin1String("true");
        return true;
    }
    for (const NumberKey& entry : numberKeys()) {
        if (key != entry.key)
            continue;
        bool ok = false;
        const uint number = value.toUInt(&ok);
        // Checked before narrowing: software=256 is refused here, while quint8 would turn it into
        // 0. Text that is no unsigned number, such as -1 or an empty value, fails through ok.
        if (!ok || number < entry.minimum || number > entry.maximum) {
            *reason = QStringLiteral("expected a number from %1 to %2").arg(entry.minimum).arg(entry.maximum);
            return false;
        }
        entry.store(state, number);
        return true;
    }
    return true;
}

} // namespace

std::optional<ModuleState> loadModuleState(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    ModuleState state;
    QTextStream in(&file);
    // The count goes up for blank and comment lines too, so an error names the line as an editor
    // shows it. If a key appears twice, the later line wins.
    for (int lineNumber = 1; !in.atEnd(); ++lineNumber) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first equals sign divides the line; any further ones belong to the value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Stands for a line without an equals sign; storeValue replaces it when the value is at
        // fault.
        QString reason = QStringLiteral("expected key=value");
        if (equals < 0
            || !storeValue(state, line.left(equals).trimmed(), line.mid(equals + 1).trimmed(), &reason)) {
            setError(error, QStringLiteral("%1, line %2: %3").arg(path).arg(lineNumber).arg(reason));
            return std::nullopt;
        }
    }
    return state;
}

bool saveModuleState(const ModuleState& state, const QString& path, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    QTextStream out(&file);
    out << "# State of a simulated carrier module\n";
    out << configuredKey << '=' << (state.configured ? "true" : "false") << '\n';
    for (const NumberKey& entry : numberKeys())
        out << entry.key << '=' << entry.fetch(state) << '\n';
    // The stream holds text back in its own buffer, which must reach the file before commit puts
    // it in place.
    out.flush();
    // Earlier write errors show up here as well. Returning without a commit leaves the old file as
    // it was.
    if (!file.commit()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
