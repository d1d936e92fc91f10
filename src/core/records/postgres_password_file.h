#pragma once

#include <QString>

// Where libpq looks for the shared records' password on this system, as the
// person would write it in a message.
QString postgresPasswordFile();
