/*
 * Counts frames and the longest frame since the line began, then writes and resets once period has
 * passed.
 */
#include "engine/FrameLog.h"

#include <cstdio>

#include "engine/TraceSystem.h"

namespace R37
{
FrameLog::FrameLog(FrameTimer::Clock clock_) : clock(std::move(clock_)) {}

bool FrameLog::Count(int64_t frameNanoseconds, int pacedRate)
{
    const int64_t now = clock();
    if (start == 0)
    {
        start = now; // the first frame's start-up is no part of the rate
        return false;
    }
    ++frames;
    if (frameNanoseconds > longest)
        longest = frameNanoseconds;
    // For example, 60 frames over 1.002 s pass this check; at 0.999 s nothing is written and
    // counting goes on.
    if (now - start < period)
        return false;
    char line[160];
    std::snprintf(line, sizeof line, "[EngineCore] %d frames in %.3f s, the longest %.1f ms; ", frames,
                  static_cast<double>(now - start) / 1e9, static_cast<double>(longest) / 1e6);
    Trace(1) << line;
    if (pacedRate > 0)
        Trace() << "paced to " << pacedRate << " Hz.\n";
    else
        Trace() << "not paced.\n";
    // The next count starts at this reading, so no time falls between lines.
    start = now;
    frames = 0;
    longest = 0;
    return true;
}
}
