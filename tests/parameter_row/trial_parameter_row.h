// A transmit power of four levels in the byte after the address, with
// everything a row names; its code table is the lambdas here.
{ModuleParameter::Power, ReplyField::Power, 0x02, "发射功率", "transmit power", "power",
 [](const QString& reply, int start, int length) {
     bool hex = false;
     const int level = reply.mid(start - 1, length).toInt(&hex, 16);
     return hex && level >= 1 && level <= 4 ? QStringLiteral("%1档").arg(level) : QString();
 },
 "", "发射功率", [] { return QStringList{QStringLiteral("1档"), QStringLiteral("2档"), QStringLiteral("3档"), QStringLiteral("4档")}; },
 "a transmit power (1档 to 4档)",
 "power", "LEVEL", "Transmit power level, 1 to 4.",
 [](const QString& text, OptionUse, QString* refusal) {
     const int level = text.toInt();
     if (level >= 1 && level <= 4)
         return std::optional<int>(level);
     *refusal = QStringLiteral("--power must be 1 to 4, not \"%1\"").arg(text);
     return std::optional<int>();
 },
 "power_level", [](const ModuleState& s) { return known(s[ModuleParameter::Power] <= 4 ? s[ModuleParameter::Power] : 0); },
 "power", "power_code", "power_code", "power-code", 0, 255},
