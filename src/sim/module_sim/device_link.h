#pragma once

#include <QString>

// A symbolic link to a device path, kept for as long as this object lives,
// so that scripts can use a name of their own.
class DeviceLink {
public:
    DeviceLink() = default;
    ~DeviceLink() { remove(); }
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Replaces an old symbolic link at linkPath, never anything else.
    bool create(const QString& linkPath, const QString& target, QString* error);
    // Removes the link, unless someone has since pointed it elsewhere.
    void remove();

private:
    QString linkPath_;
    QString target_;
};
