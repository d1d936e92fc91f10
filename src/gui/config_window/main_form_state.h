#pragma once

#include <QString>
#include <QtGlobal>

// The working state of the main window. Fields are set by the start-up
// sequence, the requests, the reply reception and the file commands.
struct MainFormState {
    QString fillerHex;         // 40 x "F": the twenty FF bytes closing a write request
    QString settingsFileName;  // "sys.ini"

    // Codes of the next write request, two hex digits each (or empty).
    QString typeCode;
    QString lengthCode;
    QString lineBaudCode;
    QString portBaudCode;
    QString frequencyCode;
    QString addressText;       // the address as typed, then its four hex digits
    QString addressHigh;
    QString addressLow;

    QString configFolder;      // where writeall writes the module file
    QString configFileName;

    QString openedSplitPos;    // last chooser path split at its last separator
    QString openedFolder;
    QString openedFileName;
};
