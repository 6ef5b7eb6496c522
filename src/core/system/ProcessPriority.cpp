// The platform's part of gentle runs: the I/O class and the nice value of
// the calling thread (on Linux both belong to a thread, and the threads it
// starts afterwards inherit them).
#include "core/system/GentleRun.h"

#include <cerrno>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace harbex::priority {

#ifdef __linux__

namespace {

// From the kernel's ioprio interface, which glibc does not wrap.
constexpr int kWhoProcess = 1;  // IOPRIO_WHO_PROCESS
constexpr int kClassIdle = 3;   // IOPRIO_CLASS_IDLE
constexpr int kClassShift = 13; // IOPRIO_CLASS_SHIFT

} // namespace

FsError useIdleIo()
{
    if (::syscall(SYS_ioprio_set, kWhoProcess, 0, kClassIdle << kClassShift) != 0)
        return FsError::fromErrno(errno);
    return {};
}

FsError useLowCpu()
{
    constexpr int kNice = 10;
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, 0);
    if (now == -1 && errno != 0)
        return FsError::fromErrno(errno);
    if (now >= kNice)
        return {};
    if (::setpriority(PRIO_PROCESS, 0, kNice) != 0)
        return FsError::fromErrno(errno);
    return {};
}

#else

FsError useIdleIo()
{
    return {};
}

FsError useLowCpu()
{
    return {};
}

#endif

} // namespace harbex::priority
