#pragma once

#include <QProcess>
#include <QTemporaryDir>

// Runs a program as a user who owns none of the test's files, so that file
// modes shut it out. As root (CI) that is "nobody", started through setpriv
// without any supplementary group (root itself opens whatever it likes); as
// any other user it is the test's own user, and the test takes the
// permissions away from itself.
class OtherUser {
public:
    OtherUser();

    static bool testRunsAsRoot();
    bool isValid() const { return folder_.isValid(); }

    // A folder every user may enter and read, but only the test may write.
    QString folder() const { return folder_.path(); }
    // A copy of program in folder(), so that the other user may run it
    // wherever the build folder is.
    QString copyProgram(const QString& program);
    // A folder the other user may write into (a configuration home).
    QString writableFolder(const QString& name);

    // Starts program with arguments as the other user.
    void start(QProcess& process, const QString& program, const QStringList& arguments = {});

private:
    QTemporaryDir folder_;
};
