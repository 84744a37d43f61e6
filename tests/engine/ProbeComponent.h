// Test doubles for the object model: a component with one value and a log of its life-cycle calls.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/Object.h"
#include "engine/Stream.h"

namespace R37::Testing
{
// Every Exit and destructor of every probe, in order: "Exit <name>:<value>", "~<name>:<value>".
inline std::vector<std::string>& ProbeCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

class Probe : public BaseComponent
{
public:
    explicit Probe(const std::string& name = "Probe") : BaseComponent(name) {}
    ~Probe() override { ProbeCalls().push_back("~" + name + ":" + std::to_string(value)); }
    BaseComponent* Clone() const override { return new Probe(*this); }
    void Read(Stream& stream) override
    {
        stream.Read("Value", value);
        stream.Read("Text", text);
        readWithOwner = owner != nullptr;
    }
    void Write(Stream& stream) override { stream.Write("Value", value); }
    void Initialize() override { ++initializeCount; }
    void Exit() override { ProbeCalls().push_back("Exit " + name + ":" + std::to_string(value)); }

    int value = 0;
    std::string text;
    int initializeCount = 0;
    bool readWithOwner = false;
};

// A derived class, for look-ups by base type.
class DerivedProbe : public Probe
{
public:
    DerivedProbe() : Probe("DerivedProbe") {}
    BaseComponent* Clone() const override { return new DerivedProbe(*this); }
};

// A prototype that cannot be copied.
class NullCloneProbe : public BaseComponent
{
public:
    NullCloneProbe() : BaseComponent("NullCloneProbe") {}
    BaseComponent* Clone() const override { return nullptr; }
};
}
