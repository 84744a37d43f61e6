// FrameAllocator: how the C allocator treats the large blocks a frame allocates and frees again. The
// software GL driver takes and gives back buffers of hundreds of kilobytes on every draw; by default
// the allocator maps each one fresh and unmaps it on free, so every frame pays for page faults.
// Knows nothing of the engine.
#pragma once

namespace R37::Platform
{
// Large blocks come from the heap and freed memory stays with the process for reuse. Call once,
// before the window and its GL driver exist.
void KeepFrameMemory();
}
