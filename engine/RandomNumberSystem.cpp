/*
 * Keeps one Mersenne Twister generator and maps its 32-bit outputs onto integer and float ranges.
 * Read takes "Seed", and Initialize seeds the generator from it, or from the clock when it is 0.
 * The member draws only forward to the free functions UniformInt and UniformFloat, so a private
 * generator draws the same way.
 */
#include "engine/RandomNumberSystem.h"

#include <algorithm>
#include <chrono>

#include "engine/Stream.h"
#include "engine/TraceSystem.h"

namespace R37
{
RandomNumberSystem::RandomNumberSystem() : BaseSystem("RandonNumberSystem") {}

RandomNumberSystem::~RandomNumberSystem() = default;

void RandomNumberSystem::Read(Stream& stream)
{
    stream.Read("Seed", seed);
}

void RandomNumberSystem::Initialize()
{
    // 0 is both the field's default and a "Seed" of 0 given in the data; either takes the clock.
    if (seed == 0)
    {
        // The clock in 100-nanosecond ticks, through a throwaway generator so close starts differ widely.
        using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
        auto now = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
        std::mt19937 clockGenerator(static_cast<uint32_t>(now.count()));
        seed = static_cast<uint32_t>(clockGenerator());
    }
    Trace(3) << "[RandomNumberSystem] Seed: " << seed << "\n";
    // Reseeding here discards whatever state earlier draws left, so play starts from the logged
    // seed.
    generator.seed(seed);
}

int32_t RandomNumberSystem::RandomInt(int32_t a, int32_t b)
{
    return UniformInt(generator, a, b);
}

float RandomNumberSystem::RandomFloat(float minimum, float maximum)
{
    return UniformFloat(generator, minimum, maximum);
}

int32_t UniformInt(std::mt19937& generator, int32_t a, int32_t b)
{
    // Written out rather than taken from uniform_int_distribution, whose steps the standard leaves open:
    // a multiply-and-shift with rejection of the biased low products.
    const uint32_t lower = static_cast<uint32_t>(std::min(a, b));
    // Unsigned arithmetic wraps, so negative bounds work too: -3 and 2 give lower 0xFFFFFFFD and
    // span 5.
    const uint32_t span = static_cast<uint32_t>(std::max(a, b)) - lower;
    // The full int32 range has 2^32 values, a count that does not fit in 32 bits; every output is
    // already uniform over it.
    if (span == 0xFFFFFFFFu)
        return static_cast<int32_t>(lower + static_cast<uint32_t>(generator()));

    const uint32_t count = span + 1;
    // The high 32 bits of count times an output fall in 0..count-1; for bounds 1 and 6 the count
    // is 6 and the result is 1 plus that high half.
    uint64_t product = uint64_t{count} * static_cast<uint32_t>(generator());
    // Only a low half under count can be in the biased zone, so the modulo is computed only then.
    if (static_cast<uint32_t>(product) < count)
    {
        // For count 6 this is 4: products whose low half is 0 to 3 are redrawn, leaving the six
        // results equally likely.
        const uint32_t threshold = (0u - count) % count; // (2^32 - count) mod count
        while (static_cast<uint32_t>(product) < threshold)
            product = uint64_t{count} * static_cast<uint32_t>(generator());
    }
    return static_cast<int32_t>(lower + static_cast<uint32_t>(product >> 32));
}

float UniformFloat(std::mt19937& generator, float minimum, float maximum)
{
    const float unit = static_cast<float>(static_cast<uint32_t>(generator())) * 2.3283064e-10f;
    return unit * (maximum - minimum) + minimum;
}
}
