// Captures what the log writes to the error stream while the capture lives, at a chosen threshold.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/TraceSystem.h"

namespace R37::Testing
{
class LogCapture
{
public:
    explicit LogCapture(TraceLevel threshold = TraceInformation)
        : previousThreshold(Trace().threshold)
    {
        Trace().threshold = threshold;
        testing::internal::CaptureStderr();
    }
    ~LogCapture()
    {
        if (!taken)
            testing::internal::GetCapturedStderr();
        Trace().threshold = previousThreshold;
    }
    std::string Text()
    {
        if (!taken)
        {
            text = testing::internal::GetCapturedStderr();
            taken = true;
        }
        return text;
    }

private:
    TraceLevel previousThreshold;
    bool taken = false;
    std::string text;
};
}
