#include "link/ThreadPriority.h"

#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

void LowerCurrentThreadPriority(int niceIncrement)
{
#ifdef __linux__
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, tid);
    if (now == -1 && errno != 0)
        return;
    // Raising the nice value needs no privilege; failing leaves the thread as it was.
    setpriority(PRIO_PROCESS, tid, now + niceIncrement);
#else
    (void)niceIncrement;
#endif
}
