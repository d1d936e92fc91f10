#include "ini/machine_folder.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <sddl.h>
#include <string>

QString machineDataFolder()
{
    QString programData = QDir::fromNativeSeparators(qEnvironmentVariable("ProgramData"));
    if (programData.isEmpty())
        programData = QStringLiteral("C:/ProgramData");
    return QDir(programData).filePath(QStringLiteral("carrier-config"));
}

// ProgramData lets each account read what another made, but only the
// creator write it: one more entry lets Users (S-1-5-32-545) modify the
// folder and what is made in it. The parent's inherited entries stay.
bool makeMachineDataFolder(const QString& folder)
{
    const QString parent = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;0x1301bf;;;BU)", SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return QDir().mkpath(folder);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const std::wstring path = QDir::toNativeSeparators(QDir::cleanPath(folder)).toStdWString();
    const bool made = CreateDirectoryW(path.c_str(), &attributes) || GetLastError() == ERROR_ALREADY_EXISTS;
    LocalFree(descriptor);
    return made;
}
