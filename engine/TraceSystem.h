// TraceSystem: the program's only log. A caller sets the level of the next message, then streams its
// pieces; a piece goes to "Trace.log" in the per-user folder and to the error stream only when its level
// is at least "Error Level". No timestamps and no automatic line breaks: messages carry their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/BaseSystem.h"
#include "platform/LogFile.h"

namespace R37
{
// Any 32-bit value may be stored; the three named ones colour the console.
enum TraceLevel : int32_t
{
    TraceInformation = 1, // green
    TraceWarning = 2,     // yellow
    TraceError = 3        // red
};

class TraceSystem : public BaseSystem
{
public:
    TraceSystem();
    ~TraceSystem() override;

    void Read(Stream& stream) override;
    void Initialize() override;
    void Exit() override;

    TraceSystem& SetLevel(int newLevel);

    TraceSystem& operator<<(const char* piece);
    TraceSystem& operator<<(const std::string& piece);
    TraceSystem& operator<<(char piece);
    // Every integer type in decimal (one template: uint64_t and size_t differ across platforms).
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char>>>
    TraceSystem& operator<<(T number)
    {
        if constexpr (std::is_same_v<T, bool>)
            return WritePiece(number ? "1" : "0");
        else
            return WritePiece(std::to_string(number));
    }

    int level = 2;                     // persists after a message: an unset level is inherited
    TraceLevel threshold = TraceError; // "Error Level"
    Platform::LogFile logFile; // a regular file or nothing: a link, FIFO or device there is not written
    const std::string logFileName = "Trace.log";
    // The log file's cap: hours of a message every frame, far beyond what a run normally writes. Past it
    // the file ends with a line saying so; the error stream still gets everything.
    size_t maxLogBytes = size_t(32) << 20;

private:
    TraceSystem& WritePiece(const std::string& piece);
};

// The running TraceSystem, or a stand-in that writes only to the error stream when there is none
// (unit tests, start-up before the list exists, shutdown after it is gone).
TraceSystem& Trace();
TraceSystem& Trace(int level);
}
