// RandomNumberSystem: the program's one random generator, seeded once at start-up from "Seed" or, when
// that is 0, from the clock; the seed is logged so any run can be replayed. Every draw consumes whole
// 32-bit outputs in a fixed way, so a seed reproduces every effect, particle and yield of a run.
// A standalone instance (outside the system list) works the same.
#pragma once

#include <cstdint>
#include <random>

#include "engine/BaseSystem.h"

namespace R37
{
class RandomNumberSystem : public BaseSystem
{
public:
    RandomNumberSystem();
    ~RandomNumberSystem() override;

    void Read(Stream& stream) override;
    void Initialize() override;

    // Uniform over both bounds included, given in either order.
    int32_t RandomInt(int32_t a, int32_t b);
    // Uniform from minimum to maximum; maximum itself comes out for the largest draw.
    float RandomFloat(float minimum, float maximum);

    // Draws before Initialize (during other systems' Read) come from the default seed, 5489.
    std::mt19937 generator;
    uint32_t seed = 0; // "Seed"; 0 takes one from the clock at Initialize
};

// The draws, for any generator (the system's, or a private one).
// Bounds are taken in either order; for ordered bounds this is the plain ordered draw.
int32_t UniformInt(std::mt19937& generator, int32_t a, int32_t b);
// One output scaled by 2^-32: not uniform_real_distribution, whose draws differ.
float UniformFloat(std::mt19937& generator, float minimum, float maximum);
}
