// The recording graphics fixture plus a seeded random-number system and any further systems a test
// registers, all taken out of the engine again at the end. Particles and weather draw every value from
// the registered generator, so a test can replay the draws with a twin generator of the same seed.
#pragma once

#include <algorithm>
#include <random>
#include <vector>

#include "engine/EngineCore.h"
#include "engine/RandomNumberSystem.h"
#include "tests/graphics/RecordingGraphics.h"

namespace R37::Testing
{
class ParticleTest : public RecordingGraphicsTest
{
protected:
    void SetUp() override
    {
        RecordingGraphicsTest::SetUp();
        random = Register(new RandomNumberSystem());
        random->generator.seed(5489);
    }
    void TearDown() override
    {
        std::vector<BaseSystem*>& systems = EngineCore::GetInstance().systems;
        for (auto system = added.rbegin(); system != added.rend(); ++system)
        {
            systems.erase(std::remove(systems.begin(), systems.end(), *system), systems.end());
            (*system)->Exit();
            delete *system;
        }
        added.clear();
        RecordingGraphicsTest::TearDown();
    }

    template <typename T>
    T* Register(T* system)
    {
        EngineCore::GetInstance().AddSystem(system);
        added.push_back(system);
        return system;
    }

    // A seed whose first draw lies in [low, high): tests that need one particular decision use it.
    static uint32_t SeedForFirstDraw(float low, float high)
    {
        for (uint32_t seed = 1;; ++seed)
        {
            std::mt19937 generator(seed);
            const float u = UniformFloat(generator, 0.0f, 1.0f);
            if (u >= low && u < high)
                return seed;
        }
    }

    RandomNumberSystem* random = nullptr;
    std::vector<BaseSystem*> added;
};
}
