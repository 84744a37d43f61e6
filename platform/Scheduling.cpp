#include "platform/Scheduling.h"

#include <cstdio>
#include <cstdlib>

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
    // no such file. Opened per call: a thread's own file, read a few times a frame.
    const int file = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    char text[96];
    const ssize_t length = read(file, text, sizeof(text) - 1);
    close(file);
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
