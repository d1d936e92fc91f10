#pragma once

#include "serial/port_diagnosis.h"

#include <QString>

// A port diagnosis in words, in the language of the translator installed
// (the sources are Simplified Chinese, as the windows show them; carrier-cli
// and the English station window install the English translation). Names
// the port, says what happened and what the person can do about it.
QString portDiagnosisText(const PortDiagnosis& diagnosis);
