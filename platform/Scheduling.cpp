#include "platform/Scheduling.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace R37::Platform
{
int64_t ThreadPreemptions()
{
#ifdef RUSAGE_THREAD
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0)
        return usage.ru_nivcsw;
#endif
    return 0;
}

int64_t ThreadRunDelay()
{
    // "on-CPU time, run-queue wait, timeslices", in nanoseconds; a kernel without scheduler statistics has
    // no such file. Read a few times a frame: each thread opens its own once and rereads it from the start.
    // -2: not opened yet; -1: it cannot be.
    thread_local int file = -2;
    if (file == -2)
        file = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    char text[96];
    const ssize_t length = pread(file, text, sizeof(text) - 1, 0);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    long long onCpu = 0;
    long long waited = 0;
    if (std::sscanf(text, "%lld %lld", &onCpu, &waited) != 2 || waited < 0)
        return -1;
    return waited;
}
}
