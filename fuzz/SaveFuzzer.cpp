// Saves: the game save (inventory, position, events) and the settings save, read as at start-up.
#include "engine/EngineCore.h"
#include "fuzz/FuzzSupport.h"
#include "gameplay/ResourceInventorySystem.h"
#include "gameplay/SaveSystem.h"

using namespace R37;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SaveSystem* saves = [] {
        Fuzz::QuietTrace();
        EngineCore& engine = EngineCore::GetInstance();
        engine.AddSystem<ResourceInventorySystem>();
        return engine.AddSystem<SaveSystem>();
    }();
    saves->gameSavePath = Fuzz::WriteInput("User/GameSave.json", data, size);
    saves->settingsSavePath = saves->gameSavePath;
    saves->LoadGame();
    saves->LoadSettings();
    return 0;
}
