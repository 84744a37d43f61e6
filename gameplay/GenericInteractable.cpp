/*
 * Interactable that announces its key. Initialize closes a single-use one when SaveSystem reports
 * its key as having occurred. Interact sends the key as a GenericEvent, closes a single-use one,
 * then plays the combo. Update only advances the combo's cues.
 */
#include "gameplay/GenericInteractable.h"

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Stream.h"
#include "gameplay/InspectorFields.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
GenericInteractable::GenericInteractable() : Interactable("GenericInteractable") {}

GenericInteractable::GenericInteractable(const GenericInteractable& other)
    : Interactable(other), key(other.key), stayInteractable(other.stayInteractable),
      alterOnInit(other.alterOnInit), onInteract(other.onInteract, this)
{
}

GenericInteractable::~GenericInteractable() = default;

void GenericInteractable::Read(Stream& stream)
{
    Interactable::Read(stream);
    stream.Read("Key", key);
    stream.Read("Stay Interactable", stayInteractable);
    stream.Read("Alter On Init", alterOnInit);
    onInteract.Read(stream);
}

void GenericInteractable::Write(Stream& stream)
{
    Interactable::Write(stream);
    stream.Write("Key", key);
    stream.Write("Stay Interactable", stayInteractable);
    stream.Write("Alter On Init", alterOnInit);
    onInteract.Write(stream);
}

void GenericInteractable::Initialize()
{
    Interactable::Initialize();
    SaveSystem* saves = EngineCore::GetInstance().GetSystem<SaveSystem>();
    // A reusable one ignores the save, and without a SaveSystem nothing is closed.
    if (!stayInteractable && saves && saves->HasEventOccurred(key))
        interactable = false;
}

void GenericInteractable::Update(float dt)
{
    onInteract.Update(dt);
}

void GenericInteractable::Interact()
{
    // Delivery is synchronous: listeners still see this one open.
    if (EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>())
    {
        // The event lives on the stack and is valid only while Send runs.
        GenericEvent used(key, this);
        events->Send(&used);
    }
    if (!stayInteractable)
        interactable = false;
    // Played after closing, so even the only use of a single-use one shows its effects.
    onInteract.Play();
}

void GenericInteractable::DrawImGui()
{
    Interactable::DrawImGui();
    InspectorTextField("Key", key);
    ImGui::Checkbox("Stay Interactable", &stayInteractable);
    onInteract.DrawImGui();
}
}
