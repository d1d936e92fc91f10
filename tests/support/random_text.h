#pragma once

#include <QRandomGenerator>
#include <QString>

// Operator-like text for robustness tests: any UTF-16 code unit (lone
// surrogates included), weighted towards digits, points, signs, blanks, "&H"
// and the units the editor lists end in. Mostly short, now and then long.
QString randomListText(QRandomGenerator& random);
