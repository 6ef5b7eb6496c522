#pragma once

// For tests that run the real program: its environment in a test's own HOME,
// without a display, and one run of it.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace harbex::test {

class TempHome;

struct ProcessRun {
    int status = -1; // the exit status; -1 when the program did not end normally
    QByteArray out;
    QByteArray err;
};

// This process's environment with HOME and the XDG data and config folders in
// the test's HOME, and no display (the program then runs on the offscreen
// platform and prints its messages).
QProcessEnvironment headlessEnvironment(const TempHome& home);

// Runs the program to its end (at most timeoutMs), keeping what it printed.
ProcessRun runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                      int timeoutMs = 120000);

} // namespace harbex::test
