// A stop request that comes at a chosen poll of the long loops, in place of a signal or a window's close:
// the polls before it answer no, every one from it on yes. Restores the real request when it goes.
#pragma once

#include <cstddef>

#include "platform/StopRequest.h"

namespace R37::Testing
{
class StopProbe
{
public:
    explicit StopProbe(size_t quietPolls)
    {
        Platform::SetStopProbe([this, quietPolls] { return ++polls > quietPolls; });
    }
    ~StopProbe() { Platform::SetStopProbe({}); }
    StopProbe(const StopProbe&) = delete;
    StopProbe& operator=(const StopProbe&) = delete;

    size_t polls = 0;
};
}
