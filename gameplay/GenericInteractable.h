// GenericInteractable: the simplest thing to use. Each use sends its key as a GenericEvent and plays its
// effects; what the key causes is up to the content listening for it. A single-use one closes after its
// first use, and starts closed when the save remembers its key from an earlier run.
#pragma once

#include <string>

#include "engine/graphics/EffectCombo.h"
#include "gameplay/Interactable.h"

namespace R37
{
class GenericInteractable : public Interactable
{
public:
    GenericInteractable();
    // Every field; the combo is re-owned by the copy.
    GenericInteractable(const GenericInteractable& other);
    ~GenericInteractable() override;

    BaseComponent* Clone() const override { return new GenericInteractable(*this); }
    // The base's keys, "Key", "Stay Interactable", "Alter On Init", "On Interact".
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // the same, in the same order
    void Initialize() override;          // joins the live list; closes if single-use and remembered
    void Update(float dt) override;      // the effects' cues
    void DrawImGui() override;

    void Interact() override;

    std::string key = "NULL";
    bool stayInteractable = true; // false: the first use closes it for good
    bool alterOnInit = false;     // kept with the data; nothing reads it
    EffectCombo onInteract{"On Interact", this};
};
}
