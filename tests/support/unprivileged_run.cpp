/*
 * Starts the running test program again as another user, limited to one test function, and hands
 * back its merged output and exit code.
 */
#include "support/unprivileged_run.h"

#include <QCoreApplication>
#include <QProcess>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Exit code of a child that could not drop its privileges.
constexpr int cannotBecomeUser = 125;

} // namespace

UnprivilegedRun runTestFunctionAsNobody(const QString& testFunction)
{
    UnprivilegedRun run;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return run;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([uid, gid] {
        // The order matters: once setuid has given up root, setgroups and setgid would be refused.
        // _exit ends the forked child without running the exit handlers it inherited from the test
        // program.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(cannotBecomeUser);
    });
    child.start(QCoreApplication::applicationFilePath(), {testFunction});
    if (!child.waitForFinished(120000))
        return run;
    run.output = child.readAll();
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.started = run.exitCode != cannotBecomeUser;
    return run;
}
