#pragma once

#include <QString>

// Merges a pattern such as ",E,," into a settings string such as
// "1200,n,8,1": each of the four fields of the pattern that is not empty
// replaces the field of the settings; fields beyond the fourth are ignored.
QString mergeSettingsFields(const QString& settings, const QString& pattern);
