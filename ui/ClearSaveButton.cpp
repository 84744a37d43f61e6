/*
 * Clears the save on every use, and does nothing when there is no save system.
 */
#include "ui/ClearSaveButton.h"

#include "engine/EngineCore.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
ClearSaveButton::ClearSaveButton() : BaseButtonEffect("ClearSaveButton") {}

ClearSaveButton::~ClearSaveButton() = default;

void ClearSaveButton::OnInteract()
{
    if (SaveSystem* saves = EngineCore::GetInstance().GetSystem<SaveSystem>())
        saves->ClearSave();
}
}
