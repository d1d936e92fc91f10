#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What of the shift report's file needs no Qt Gui: its form by the file's
// name and its save. carrier-cli uses these without linking the drawing.

enum class ShiftReportFormat { Html, Pdf };

// FILE.pdf, FILE.html or FILE.htm, the suffix in any case; nothing else.
std::optional<ShiftReportFormat> shiftReportFormatOf(const QString& path);
bool isShiftReportPath(const QString& path);

// The document saved whole or not at all: a full disk leaves no part of it
// (and any earlier file as it was). False with the reason, naming the file.
bool saveShiftReport(const QByteArray& document, const QString& path, QString* error);
