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
    // One log per run; when the folder is missing, or anything but a regular file is there, only the
    // error stream is written.
    const std::string path = EngineCore::GetInstance().dataFolder + logFileName;
    const Platform::LogFile::OpenResult opened = logFile.Open(path);
    logFile.SetCap(maxLogBytes, "[TraceSystem] The log reached " + std::to_string(maxLogBytes) +
                                    " bytes; nothing more is written to this file.\n");
    level = 3;
    *this << "Trace System: Initalized sucessfully.\n";
    if (opened == Platform::LogFile::OpenResult::Refused)
        *this << "[TraceSystem] \"" << path << "\" is not a regular file; it is left alone.\n";
}

void TraceSystem::Exit()
{
    logFile.Close();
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
    logFile.Write(piece); // unbuffered: the log must survive a crash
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
