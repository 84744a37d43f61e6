// Shared by the libFuzzer harnesses: each runs in a private working folder laid out as game/ (a copy of
// the shipped Data/ and sound banks, so names in an input can reach real files), with the per-user
// folder inside it, and writes each input where its loader expects a file. No window, GPU or sound
// device is touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace R37
{
class ObjectFactorySystem;
}

namespace R37::Fuzz
{
// Sets up the working folder on the first call (removed at exit) and returns its path.
const std::string& WorkFolder();
// Writes the input to a file below the working folder; returns the relative path.
std::string WriteInput(const std::string& relative, const uint8_t* data, size_t size);
// Adds a TraceSystem that shows nothing, so logged refusals cost no output (once).
void QuietTrace();
// The object factory with every component the game registers, initialised on the first call (after
// QuietTrace).
ObjectFactorySystem& GameFactory();
}
