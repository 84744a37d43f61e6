/*
 * Empty defaults for reading, writing and inspector drawing, and identity handling: each
 * construction, copies included, takes the next value of nextObjectId.
 */
#include "engine/EngineBaseClass.h"

namespace R37
{
// Post-increment gives the first object id 0; the counter only grows.
uint64_t nextObjectId = 0;

void Serializable::Read(Stream&) {}
void Serializable::Write(Stream&) {}
void ImGuiHelper::DrawImGui() {}

EngineBaseClass::EngineBaseClass(const std::string& name_)
    : id(nextObjectId++), name(name_)
{
}

EngineBaseClass::EngineBaseClass(const EngineBaseClass& other)
    : Serializable(other), ImGuiHelper(other), id(nextObjectId++), name(other.name), owner(nullptr),
      enabled(other.enabled)
{
}

EngineBaseClass& EngineBaseClass::operator=(const EngineBaseClass& other)
{
    name = other.name;
    enabled = other.enabled;
    return *this;
}

EngineBaseClass::~EngineBaseClass() = default;
}
