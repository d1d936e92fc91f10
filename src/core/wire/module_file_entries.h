#pragma once

#include "ini/profile_store.h"

#include <QList>
#include <QString>

// The editor's values as a module configuration file keeps them: which of
// the two lengths is selected and the texts of the lists and the address.
struct ModuleFileValues {
    bool byteLengthSelected = false;  // "定字节长度"
    bool frameLengthSelected = false; // "定帧长度"
    QString byteLength;
    QString frameLength;
    QString lineBaud;
    QString portBaud;
    QString frequency;
    QString address;
};

// What a new module file starts with: its sections, "*" for both lengths
// and "1" for the other values.
QList<ProfileEntry> placeholderEntries();

// The editor's values, saved by "保存设置"; the length not selected is "0".
QList<ProfileEntry> editorEntries(const ModuleFileValues& values);

// A new module file in one write: the placeholders, then the editor's
// values, so that a crash never leaves the placeholders alone.
QList<ProfileEntry> newModuleFileEntries(const ModuleFileValues& values);
