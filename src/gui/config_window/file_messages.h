#pragma once

#include "ini/profile_store.h"
#include "config_window/message_texts.h"

#include <QString>

// What the window tells the operator about the files it writes.

// The title of the box that reports a file not saved.
inline QString saveFailureTitle()
{
    return promptTitle();
}

// The box's text: that the file was not saved, the file, and why, the
// system's own words last.
QString saveFailureText(const QString& path, const ProfileWriteFailure& failure);
