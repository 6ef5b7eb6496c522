#pragma once

#include <QtGlobal>

namespace harbex {

// This process's id, and whether a process of that id is running.
qint64 currentProcessId();
bool processIsRunning(qint64 pid);

} // namespace harbex
