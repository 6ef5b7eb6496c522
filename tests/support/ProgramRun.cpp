/*
 * Runs a program as a child process with an environment bound to a test's own home, and hands back
 * its exit status and its two output streams separately.
 */
#include "ProgramRun.h"

#include "TestContext.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace harbex::test {

QProcessEnvironment headlessEnvironment(const TempHome& home)
{
    // A copy of the environment as it is now, so a living TempHome's TMPDIR is passed on as well,
    // while the edits below leave this process untouched.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    return env;
}

ProcessRun runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                      int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // A timeout marks the test as failed but does not return.
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << "the program did not end: " << program.toStdString();
    ProcessRun r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace harbex::test
