#pragma once

#include <QStringList>

namespace harbex {

// "harbex /V [LIST] [--quick]": verifies the backups of a list (the default
// list when none is given) and prints its report on standard output. The
// exit status: 0 no difference, 1 some difference (or the verify was
// stopped), 2 a command line or list that cannot be used. It needs no window
// and no display.
bool isVerifyCommand(const QStringList& arguments);
int runVerifyCommand(int argc, char** argv, const QStringList& arguments);

} // namespace harbex
