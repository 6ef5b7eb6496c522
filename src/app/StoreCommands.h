#pragma once

#include <QStringList>

namespace harbex {

// Whether the command line is one of the store commands (--copies,
// --restore, --find), which run without a window and without a display.
bool isStoreCommand(const QStringList& arguments);

// Runs a store command to its end and returns the exit status: 0 it went
// through, 1 something failed, 2 the command line, the list or the store
// could not be used (a restore that would replace files without --yes
// included).
int runStoreCommand(int argc, char** argv, const QStringList& arguments);

} // namespace harbex
