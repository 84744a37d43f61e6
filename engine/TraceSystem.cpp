#include "engine/TraceSystem.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "engine/EngineCore.h"
#include "engine/Stream.h"

namespace R37
{
namespace
{
const char* ColourFor(int level)
{
    switch (level)
    {
    case 1: return "\x1b[32m";
    case 2: return "\x1b[93m";
    case 3: return "\x1b[31m";
    default: return nullptr;
    }
}
}

TraceSystem::TraceSystem() : BaseSystem("TraceSystem") {}

TraceSystem::~TraceSystem() = default;

void TraceSystem::Read(Stream& stream)
{
    stream.Read("Error Level", threshold);
}

void TraceSystem::Initialize()
{
    logFile.close();
    logFile.clear();
    // One log per run; when the folder is missing the stream stays failed and only stderr is written.
    logFile.open(EngineCore::GetInstance().dataFolder + logFileName, std::ios::out | std::ios::trunc);
    level = 3;
    *this << "Trace System: Initalized sucessfully.\n";
}

void TraceSystem::Exit()
{
    logFile.close();
}

TraceSystem& TraceSystem::SetLevel(int newLevel)
{
    level = newLevel;
    return *this;
}

TraceSystem& TraceSystem::operator<<(const char* piece)
{
    return WritePiece(piece ? piece : "");
}

TraceSystem& TraceSystem::operator<<(const std::string& piece)
{
    return WritePiece(piece);
}

TraceSystem& TraceSystem::operator<<(char piece)
{
    return WritePiece(std::string(1, piece));
}

TraceSystem& TraceSystem::WritePiece(const std::string& piece)
{
    if (level < threshold)
        return *this;
    if (logFile.is_open())
    {
        logFile << piece;
        logFile.flush(); // the log must survive a crash
    }
    // Colour only on a terminal, so a pipe or a test reads plain text.
    const char* colour = isatty(STDERR_FILENO) ? ColourFor(level) : nullptr;
    if (colour)
        std::cerr << colour << piece << "\x1b[0m";
    else
        std::cerr << piece;
    std::cerr.flush();
    return *this;
}

TraceSystem& Trace()
{
    if (TraceSystem* trace = EngineCore::GetInstance().GetSystem<TraceSystem>())
        return *trace;
    static TraceSystem standIn;
    return standIn;
}

TraceSystem& Trace(int level)
{
    return Trace().SetLevel(level);
}
}
