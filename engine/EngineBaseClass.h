// EngineBaseClass: the root of systems, components, objects, scenes and the engine itself.
// Every construction, copies included, takes a fresh identifier from one process-wide counter.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ImGuiHelper.h"
#include "engine/Serializable.h"

namespace R37
{
// Main thread only; identifiers are never reused.
extern uint64_t nextObjectId;

class EngineBaseClass : public Serializable, public ImGuiHelper
{
public:
    explicit EngineBaseClass(const std::string& name);
    // A copy is a new object: new id, no owner until someone adopts it.
    EngineBaseClass(const EngineBaseClass& other);
    // Assignment copies the settings only; the target keeps its identity and its owner, so two
    // objects never share an id (sound game objects are keyed by it).
    EngineBaseClass& operator=(const EngineBaseClass& other);
    virtual ~EngineBaseClass() = 0;

    virtual void Initialize() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void Render() {}
    virtual void Exit() {}

    uint64_t id;
    std::string name;
    EngineBaseClass* owner = nullptr; // not owned; the engine for systems
    bool enabled = true;
};
}
