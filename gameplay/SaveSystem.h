// SaveSystem: the game's progress across runs, and the memory of which named events have happened.
// Two JSON files in the per-user folder: the game save (inventory counts, event memory, player position)
// and the settings save (master volume, full screen, vibration, shader motion). Both are loaded at
// Initialize and written at Exit while the system is enabled; cheats, buttons and behaviours call the
// save, load and clear operations directly at any time.
//
// Every GenericEvent not on the banned list is recorded the moment it is sent, except between a clear
// and this system's next update, so the event that caused a clear is not remembered. Behaviours ask
// HasEventOccurred at their start to put themselves straight into their end state.
//
// Files are replaced atomically (a new file renamed over the old), so a crash or a full disk while
// saving keeps the previous save. A missing, broken or oversized file is logged by the stream and loads
// as empty; a broken or oversized one is first moved aside to "<file>.unreadable", so the next save
// cannot destroy it, and when it cannot be moved nothing is written over it in this run.
// Nothing the game drops on its way through is lost: an inventory entry of an item type the start-up file
// does not declare is written back as it was read, and a game that stopped at its start (nothing to
// play, or a stop request before its first scene finished loading) writes no save at all.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/BaseSystem.h"
#include "engine/EventListener.h"
#include "engine/MathTypes.h"
#include "platform/RegularFile.h"

namespace R37
{
class GenericEvent;
class Stream;

class SaveSystem : public BaseSystem, public EventListener
{
public:
    SaveSystem();
    ~SaveSystem() override;

    void Read(Stream& stream) override; // "Banned Events"
    void Initialize() override;
    void Update(float dt) override;      // copies the player's position
    void Exit() override;
    void DrawImGui() override;

    void SaveGame();
    // Replaces the inventory counts, the position and the event memory with the game save's content.
    void LoadGame();
    // Zeroes the counts, forgets the events and the position, stores null as the game save, and stops
    // recording until the next update.
    void ClearSave();
    void SaveSettings();
    // Applies each setting present in the settings save; absent ones stay as they are.
    void LoadSettings();

    bool HasEventOccurred(const std::string& eventName) const;
    void OnGenericEvent(GenericEvent* event);

    std::string gameSaveName = "GameSave";
    std::string settingsSaveName = "SettingsSave";
    std::string gameSavePath;     // per-user folder + name + ".json", fixed at construction
    std::string settingsSavePath;
    bool skipRecording = false;   // set by ClearSave; the next Update only clears it
    bool savePresent = false;     // a saved or seen player exists; the menu spawner picks its menu by it
    std::set<std::string> bannedEvents;   // never recorded; exact, case-sensitive names
    std::set<std::string> occurredEvents; // the event memory, in byte-wise order
    Vec2 playerPosition;          // (0, 0) means none
    // Both what a load reads and what a save writes, so whatever the game writes the next start reads.
    size_t maxSaveBytes = Platform::kMaxSaveFileBytes;

private:
    // Logs and returns false when the file is not replaced; the old file then stays. A held file is
    // never written over.
    bool WriteSaveFile(const std::string& path, const Stream& document, bool held);
    void ZeroInventory();
    // "Events" entry by entry: one of the wrong type is logged and skipped, the rest are kept.
    void ReadEvents(Stream& save);

    // "Inventory" entries (name, count) whose item type the inventory does not declare, in file order:
    // written back after the known items, so a start with the right start-up file gets them back.
    std::vector<std::pair<std::string, int>> keptItems;
    // Set by a load that found the file unreadable and could not move it aside: it may be the player's
    // only copy, so no write replaces it until a load reads it.
    bool gameSaveHeld = false;
    bool settingsSaveHeld = false;
};
}
