#include "platform/FrameAllocator.h"

#include <malloc.h>

namespace R37::Platform
{
void KeepFrameMemory()
{
    // 32 MB is the allocator's ceiling for the first; a heap this game grows to is never trimmed.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}
}
