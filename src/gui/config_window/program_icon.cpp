/*
 * Loads the icon from the image in Qt's resource system.
 */
#include "config_window/program_icon.h"

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/icon.png"));
}
