#pragma once

#include <QStringList>

// The texts the editor's lists offer, in code order: entry i stands for the
// code i + 1. The lists of the window and the strict readers of module
// files take them from here.
QStringList lineBaudListTexts();    // "100Bps" ... "600Bps"
QStringList serialBaudListTexts();  // "1200Bps" ... "9600Bps"
QStringList frequencyListTexts();   // "202.9KHz", "170.0KHz", ... "65.8kHz"
QStringList byteLengthListTexts();  // "1个字节" ... "32个字节"
QStringList frameLengthListTexts(); // "32个字节" ... "512个字节" (not 1024)
