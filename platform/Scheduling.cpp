#include "platform/Scheduling.h"

#include <sys/resource.h>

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
}
