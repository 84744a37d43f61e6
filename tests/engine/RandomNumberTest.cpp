/*
 * Tests the seeded random number system: a seed read from a stream takes effect and is logged only
 * at Initialize, and without one Initialize takes a seed from the clock. Integer draws are checked
 * against fixed sequences and also against a plain std::mt19937 with the same seed, so that both
 * the values and the number of generator outputs each range consumes are pinned. Float draws are
 * checked through the shared UniformFloat function, including the rounding case that returns the
 * maximum itself.
 */
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::TempFolder;

// Every expected value below was computed outside the engine, by a separate program applying the
// documented steps to the raw outputs of std::mt19937, and cross-checked against the standard library.

TEST(RandomNumberSystem, SeedFromStartupIsLoggedAndUsed)
{
    TempFolder folder;
    Stream startup(folder.Write("random.json", R"({"System Name": "RandonNumberSystem", "Seed": 42})"));
    RandomNumberSystem random;
    // The default name is set by the constructor, before anything is read.
    EXPECT_EQ(random.name, "RandonNumberSystem");
    random.Read(startup);
    // Read only stores the seed, so the generator still gives its default-seeded first output.
    EXPECT_EQ(random.generator(), 3499211612u) << "before Initialize: the default seed";

    LogCapture log(TraceError);
    random.Initialize();
    EXPECT_EQ(log.Text(), "[RandomNumberSystem] Seed: 42\n");
    EXPECT_EQ(Trace().level, TraceError);
    EXPECT_EQ(random.seed, 42u);
    EXPECT_EQ(random.generator(), 1608637542u);
}

TEST(RandomNumberSystem, GoldenIntegerSequences)
{
    struct Case
    {
        int32_t a, b;
        std::vector<int32_t> expected;
        int drawsUsed; // outputs consumed by the whole sequence
    };
    const Case cases[] = {
        {5, 1, {2, 4, 5, 1, 4, 4, 3, 3}, 8},
        {1, 5, {2, 4, 5, 1, 4, 4, 3, 3}, 8},
        {0, 100, {37, 80, 96, 18, 73}, 5},
        {-1000, 1000, {-251, 593, 902, -633, 464}, 5},
        // A span of 2^31 + 1 rejects about half its draws.
        {1073741824, -1073741824, {967901614, 498203189, 211867486, 207984138, -116323268, -766937677}, 18},
        {INT_MIN, INT_MAX, {-538846106}, 1},
        {3, 3, {3}, 1},
    };
    for (const Case& c : cases)
    {
        RandomNumberSystem random;
        random.seed = 42;
        // Captures the seed line each Initialize logs so it does not reach the test output.
        LogCapture quiet(TraceLevel(4));
        random.Initialize();
        std::vector<int32_t> drawn;
        for (size_t i = 0; i < c.expected.size(); ++i)
            drawn.push_back(random.RandomInt(c.a, c.b));
        EXPECT_EQ(drawn, c.expected) << c.a << ".." << c.b;

        // Advancing a fresh generator by drawsUsed and comparing the next output proves how many
        // draws were consumed: for example, 6 values from the 2^31 + 1 span took 18 outputs, so 12
        // were rejected.
        std::mt19937 reference(42);
        reference.discard(c.drawsUsed);
        EXPECT_EQ(random.generator(), reference()) << "draws consumed by " << c.a << ".." << c.b;
    }
}

TEST(RandomNumberSystem, GoldenFloatDraws)
{
    struct Case
    {
        float minimum, maximum;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0.0f, 1.0f, {0.37454012f, 0.796543002f, 0.95071429f, 0.183434784f}},
        {-2.0f, 10.0f, {2.49448156f, 7.55851555f, 9.40857124f, 0.201217413f}},
    };
    for (const Case& c : cases)
    {
        std::mt19937 generator(42);
        std::vector<float> drawn;
        for (size_t i = 0; i < c.expected.size(); ++i)
            drawn.push_back(UniformFloat(generator, c.minimum, c.maximum));
        EXPECT_EQ(drawn, c.expected) << c.minimum << ".." << c.maximum;
    }

    // Output 746 of seed 10694 is 4294967238, which rounds to 2^32 as a float: the maximum itself.
    RandomNumberSystem random;
    random.generator.seed(10694);
    random.generator.discard(745);
    EXPECT_EQ(random.RandomFloat(1.0f, 3.0f), 3.0f);
}

TEST(RandomNumberSystem, NoSeedTakesOneFromTheClockAndLogsIt)
{
    RandomNumberSystem first, second;
    LogCapture log(TraceError);
    first.Initialize();
    second.Initialize();
    EXPECT_NE(first.seed, 0u);
    EXPECT_NE(first.seed, second.seed);
    EXPECT_EQ(log.Text(), "[RandomNumberSystem] Seed: " + std::to_string(first.seed) +
                              "\n[RandomNumberSystem] Seed: " + std::to_string(second.seed) + "\n");
    // The logged seed is the one actually used, so reseeding with it reproduces the first output.
    std::mt19937 reference(first.seed);
    EXPECT_EQ(first.generator(), reference());
}
