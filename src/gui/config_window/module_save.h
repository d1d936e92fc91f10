#pragma once

class FrmMain;

// writeall followed by "保存设置", as a new module file is made (the first
// start and "..."). Where both name the same file, as they do unless sys.ini
// could not be written, the file is replaced once with both sets of entries,
// so that the placeholders are never all a crash leaves of a save.
void writeallThenSave(FrmMain& window);
