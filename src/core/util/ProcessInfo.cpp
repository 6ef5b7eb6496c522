/*
 * Gives the caller's own process id and probes others with signal 0.
 */
#include "core/util/ProcessInfo.h"

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace harbex {

qint64 currentProcessId()
{
    return qint64(::getpid());
}

bool processIsRunning(qint64 pid)
{
    // To kill, 0 and negative ids mean groups of processes, not one process.
    if (pid <= 0)
        return false;
    // EPERM still proves that the process exists.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace harbex
