// FrameLog: the frame rate as the log sees it. Once a second of frames it writes one level-1 line: how
// many frames, over how long, the longest of them, and whether the loop paced them itself, so a developer
// (or a test of the built game) reads the rate without the editor.
#pragma once

#include <cstdint>

#include "engine/FrameTimer.h"

namespace R37
{
class FrameLog
{
public:
    explicit FrameLog(FrameTimer::Clock clock = FrameTimer::SteadyNanoseconds);

    // After each frame: its length as the frame timer measured it (dt of the next frame, before any reset
    // or cap), and the rate the loop holds frames to (0: nothing of ours holds them back). True when it
    // wrote a line.
    bool Count(int64_t frameNanoseconds, int pacedRate);

    static constexpr int64_t period = 1000000000; // a line a second

private:
    FrameTimer::Clock clock;
    int64_t start = 0; // when this line's count began; 0 before the first frame
    int frames = 0;
    int64_t longest = 0;
};
}
