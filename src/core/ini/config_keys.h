#pragma once

#include <QString>

// Sections and keys of sys.ini and of the module configuration files.
namespace configKeys {

inline const QString settingsSection = QStringLiteral("载波模块配置文件保存路径");
inline const QString pathKey = QStringLiteral("Path");
inline const QString documentKey = QStringLiteral("Document");
inline const QString defaultDocument = QStringLiteral("Configuration.ini");

inline const QString typeSection = QStringLiteral("传输类型");
inline const QString byteLengthKey = QStringLiteral("定字节长度");
inline const QString frameLengthKey = QStringLiteral("定帧长度");

// The module's section; its keys are those of the parameters (module_parameters.h).
inline const QString moduleSection = QStringLiteral("载波模块配置文件");

inline const QString missingValue = QStringLiteral("<NO>");

} // namespace configKeys
