#include "gameplay/SaveSystem.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/audio/WwiseAudio.h"
#include "engine/graphics/GraphicsSystem.h"
#include "gameplay/ResourceInventorySystem.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/SoundEngine.h"

namespace R37
{
namespace
{
template <typename T>
T* Find()
{
    return EngineCore::GetInstance().GetSystem<T>();
}

// Loading a volume does what the volume slider does: the sound system holds it and the sound engine's
// master parameter follows at once.
void ApplyMasterVolume(float volume)
{
    if (WwiseAudio* audio = Find<WwiseAudio>())
        audio->volume = volume;
    Platform::SetSoundParameter("MASTER_VOLUME", volume); // no sound engine: ignored
}

// A save that exists but cannot be read is moved aside before anything can write over it, so the
// player's progress can still be rescued by hand. Only regular files: anything else is not a save.
// Returns whether it had to stay in place, unread: then nothing may replace it.
bool SetAsideIfUnreadable(const Stream& save, const std::string& path)
{
    std::error_code error;
    if (save.IsValid() || !std::filesystem::is_regular_file(path, error))
        return false;
    const std::string aside = path + ".unreadable";
    std::filesystem::rename(path, aside, error); // replaces an older file of that name
    if (!error)
    {
        Trace(3) << "[SaveSystem] Could not read \"" << path << "\"; moved it to \"" << aside << "\".\n";
        return false;
    }
    Trace(3) << "[SaveSystem] Could not read \"" << path << "\" nor move it to \"" << aside << "\": "
             << error.message() << "; it stays as it is and the game will not write over it.\n";
    return true;
}

bool Declares(const ResourceInventorySystem& inventory, const std::string& itemName)
{
    const std::string upper = ResourceInventorySystem::ToUpper(itemName);
    return std::any_of(inventory.items.begin(), inventory.items.end(),
                       [&](const InventoryItem& item) { return item.name == upper; });
}

// Turning vibration off also stops a vibration that is running now.
void ApplyVibration(bool enabled)
{
    ControllerInputSystem* controller = Find<ControllerInputSystem>();
    if (!controller)
        return;
    controller->vibrationEnabled = enabled;
    if (!enabled)
        controller->SetMotorSpeeds(0, 0);
}
}

SaveSystem::SaveSystem() : BaseSystem("SaveSystem")
{
    const std::string& folder = EngineCore::GetInstance().dataFolder;
    gameSavePath = folder + gameSaveName + ".json";
    settingsSavePath = folder + settingsSaveName + ".json";
}

SaveSystem::~SaveSystem() = default;

void SaveSystem::Read(Stream& stream)
{
    stream.Read("Banned Events", bannedEvents);
}

void SaveSystem::Initialize()
{
    // A crash between writing a save and renaming it into place leaves its temporary behind.
    Platform::RemoveStaleTemporaries(gameSavePath);
    Platform::RemoveStaleTemporaries(settingsSavePath);
    // Registered even while disabled: enabling the system later in the editor starts recording.
    AddListener(nullptr, &SaveSystem::OnGenericEvent);
    if (!enabled)
        return;
    LoadGame();
    LoadSettings();
}

void SaveSystem::Update(float)
{
    if (skipRecording)
    {
        skipRecording = false;
        return;
    }
    SceneSystem* scenes = Find<SceneSystem>();
    // A scene cut short is not the game's state: the position stays the last complete scene's.
    if (!scenes || !scenes->current || scenes->current->CutShort())
        return;
    Object* player = scenes->current->manager.FindObject("Player");
    if (!player)
        return;
    if (Transform* transform = player->GetComponent<Transform>())
        playerPosition = transform->GetWorldTranslation(false, false);
    savePresent = true;
}

void SaveSystem::Exit()
{
    if (!enabled)
        return;
    // A game that stopped at its start (nothing to play, e.g. an unreadable start-up file) never held the
    // player's progress, only what it could make of it: writing that could only lose some.
    if (EngineCore::GetInstance().exitStatus != 0)
    {
        Trace(2) << "[SaveSystem] The game did not start; the saves are left as they are.\n";
        return;
    }
    // Stopped while its first scene loaded, the game likewise holds nothing but what it read.
    const SceneSystem* scenes = Find<SceneSystem>();
    if (scenes && scenes->current && scenes->current->CutShort() && !scenes->sceneCompleted)
    {
        Trace(2) << "[SaveSystem] The game stopped before its first scene finished loading; the saves are left "
                 << "as they are.\n";
        return;
    }
    SaveGame();
    SaveSettings();
}

bool SaveSystem::HasEventOccurred(const std::string& eventName) const
{
    return occurredEvents.count(eventName) != 0;
}

void SaveSystem::OnGenericEvent(GenericEvent* event)
{
    if (!enabled || skipRecording)
        return;
    if (bannedEvents.count(event->name))
        return;
    occurredEvents.insert(event->name);
}

bool SaveSystem::WriteSaveFile(const std::string& path, const Stream& document, bool held)
{
    if (held)
    {
        Trace(3) << "[SaveSystem] \"" << path << "\" could not be read nor moved aside; it is kept and not "
                 << "written over.\n";
        return false;
    }
    // The next start reads a save only up to the size limit, so nothing larger is written. A player's
    // save is a few kilobytes indented; one made larger outside the game is written compact, about the
    // size it was read at.
    std::string text = document.Dump();
    if (text.size() > maxSaveBytes)
        text = document.Dump(-1);
    if (text.size() > maxSaveBytes)
    {
        Trace(3) << "[SaveSystem] \"" << path << "\" would take " << text.size() << " bytes, more than the "
                 << maxSaveBytes << " a save may; the previous file is kept.\n";
        return false;
    }
    if (Platform::ReplaceFileAtomically(path, text))
        return true;
    Trace(2) << "[SaveSystem] Failed to write \"" << path << "\"; the previous file is kept.\n";
    return false;
}

void SaveSystem::ZeroInventory()
{
    ResourceInventorySystem* inventory = Find<ResourceInventorySystem>();
    if (!inventory)
        return;
    // By index: a pickup listener (sent for a negative count brought back to 0) may add items itself.
    for (size_t i = 0; i < inventory->items.size(); ++i)
    {
        InventoryItem& item = inventory->items[i];
        inventory->AddItem(item.name, -item.count);
    }
}

void SaveSystem::SaveGame()
{
    Stream document;
    const auto appendItem = [&document](const std::string& itemName, int count) {
        Stream element;
        document.AppendArrayElement("Inventory", element);
        element.Write("Name", itemName);
        element.Write("Count", count);
    };
    if (ResourceInventorySystem* inventory = Find<ResourceInventorySystem>())
        for (const InventoryItem& item : inventory->items)
            appendItem(item.name, static_cast<int>(item.count));
    for (const auto& [itemName, count] : keptItems)
        appendItem(itemName, count);
    document.Write("Events", std::vector<std::string>(occurredEvents.begin(), occurredEvents.end()));
    // Only (0, 0) means no position, as the player reads it; a player on an axis keeps its place.
    if (playerPosition.x != 0.0f || playerPosition.y != 0.0f)
        document.Write("Player Position", playerPosition);
    WriteSaveFile(gameSavePath, document, gameSaveHeld);
}

void SaveSystem::LoadGame()
{
    // A missing, broken or oversized file is logged here and reads as empty.
    Stream save(gameSavePath, maxSaveBytes);
    gameSaveHeld = SetAsideIfUnreadable(save, gameSavePath);
    ZeroInventory();

    keptItems.clear();
    Stream list;
    ResourceInventorySystem* inventory = Find<ResourceInventorySystem>();
    if (save.Read("Inventory", list))
    {
        for (Stream& element : list)
        {
            std::string itemName;
            int count = 0;
            element.Read("Name", itemName);
            element.Read("Count", count);
            if (count == 0)
                continue;
            if (inventory && Declares(*inventory, itemName))
                inventory->AddItem(itemName, count);
            else if (!itemName.empty())
                keptItems.emplace_back(itemName, count); // a start-up file without its type must not drop it
        }
    }

    playerPosition = Vec2();
    if (save.Read("Player Position", playerPosition))
        savePresent = true;

    occurredEvents.clear();
    ReadEvents(save);
}

void SaveSystem::ReadEvents(Stream& save)
{
    Stream events;
    if (!save.Read("Events", events) || !events.Json()->is_array())
    {
        save.Read("Events", occurredEvents); // absent, or logged as the wrong type
        return;
    }
    // One stray entry must not cost the whole memory: it alone is skipped.
    size_t index = 0;
    for (Stream& entry : events)
    {
        if (entry.Json()->is_string())
            occurredEvents.insert(entry.Json()->get<std::string>());
        else
            Trace(2) << "[SaveSystem] Skipped entry " << index << " of \"Events\" in \"" << gameSavePath
                     << "\": not a text.\n";
        ++index;
    }
}

void SaveSystem::ClearSave()
{
    ZeroInventory();
    keptItems.clear();
    occurredEvents.clear();
    playerPosition = Vec2();
    Stream nothing; // the JSON null value
    WriteSaveFile(gameSavePath, nothing, gameSaveHeld);
    skipRecording = true;
    savePresent = false;
}

void SaveSystem::SaveSettings()
{
    Stream document;
    if (WwiseAudio* audio = Find<WwiseAudio>())
    {
        // One master volume, kept under all three names the sliders use; the one set aside while the
        // window has no focus, not the 0 of the focus mute.
        const float volume = audio->GetMasterVolume();
        document.Write("Master", volume);
        document.Write("SFX", volume);
        document.Write("Ambience", volume);
    }
    if (PlatformSystem* platform = Find<PlatformSystem>())
        document.Write("Fullscreen", platform->isFullscreen);
    if (ControllerInputSystem* controller = Find<ControllerInputSystem>())
        document.Write("Vibration", controller->vibrationEnabled);
    if (GraphicsSystem* graphics = Find<GraphicsSystem>())
        document.Write("Shader Motion", graphics->d3d.shaderMotion);
    WriteSaveFile(settingsSavePath, document, settingsSaveHeld);
}

void SaveSystem::LoadSettings()
{
    Stream settings(settingsSavePath, maxSaveBytes);
    settingsSaveHeld = SetAsideIfUnreadable(settings, settingsSavePath);
    for (const char* key : {"Master", "SFX", "Ambience"})
    {
        float volume = 0.0f;
        if (settings.Read(key, volume))
            ApplyMasterVolume(volume);
    }
    bool fullscreen = false;
    if (settings.Read("Fullscreen", fullscreen))
        if (PlatformSystem* platform = Find<PlatformSystem>())
            platform->SetFullscreen(fullscreen);
    bool vibration = true;
    if (settings.Read("Vibration", vibration))
        ApplyVibration(vibration);
    bool shaderMotion = true;
    if (settings.Read("Shader Motion", shaderMotion))
        if (GraphicsSystem* graphics = Find<GraphicsSystem>())
            graphics->d3d.shaderMotion = shaderMotion;
}

void SaveSystem::DrawImGui()
{
    ImGui::Text("Banned Events:");
    ImGui::Indent();
    int number = 1;
    for (const std::string& eventName : bannedEvents)
        ImGui::Text("%2.i. %s", number++, eventName.c_str());
    ImGui::Unindent();
    ImGui::Checkbox("Save Present", &savePresent);
}
}
