#pragma once

#include <QFont>

// 宋体 at the given size, falling back to Simplified Chinese families so the
// glyphs are the SC forms whatever the locale.
QFont songFont(double pointSize, bool bold = false);

// 楷体_GB2312 at the given size, with KaiTi-style fallbacks.
QFont kaiFont(double pointSize);
