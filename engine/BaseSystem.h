// BaseSystem: a system held by the engine; its name is what the start-up file's "System Name" matches.
#pragma once

#include "engine/EngineBaseClass.h"

namespace R37
{
class BaseSystem : public EngineBaseClass
{
public:
    explicit BaseSystem(const std::string& name) : EngineBaseClass(name) {}
    ~BaseSystem() override = 0;
};

inline BaseSystem::~BaseSystem() = default;
}
