/*
 * Keeps the object's sprite showing whichever of two sheets matches the controller's connection.
 * Initialize looks up the object's sprite once, and each Update writes the matching sheet into it.
 * Read and Write exchange the sheets by name.
 */
#include "ui/ControllerConnectionSwapSprite.h"

#include <string>

#include <imgui.h>

#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/DataLookups.h"

namespace R37
{
ControllerConnectionSwapSprite::ControllerConnectionSwapSprite() : BaseBehavior("ControllerConnectionSwapSprite") {}

ControllerConnectionSwapSprite::ControllerConnectionSwapSprite(const ControllerConnectionSwapSprite& other)
    : BaseBehavior(other), connectedSprite(other.connectedSprite), disconnectedSprite(other.disconnectedSprite)
{
}

ControllerConnectionSwapSprite::~ControllerConnectionSwapSprite() = default;

void ControllerConnectionSwapSprite::Read(Stream& stream)
{
    std::string sheetName;
    // One name buffer serves both keys. It is used only right after a successful read, so a value
    // left over from the first key never reaches the second picture.
    if (stream.Read("Connected Sprite", sheetName))
        connectedSprite = LookUpAssetUnlessNull<SpriteSource>(sheetName);
    if (stream.Read("Disconnected Sprite", sheetName))
        disconnectedSprite = LookUpAssetUnlessNull<SpriteSource>(sheetName);
}

void ControllerConnectionSwapSprite::Write(Stream& stream)
{
    stream.Write("Connected Sprite", AssetNameOrNull(connectedSprite));
    stream.Write("Disconnected Sprite", AssetNameOrNull(disconnectedSprite));
}

void ControllerConnectionSwapSprite::Initialize()
{
    Object* object = GetOwner();
    sprite = object ? object->GetComponent<Sprite>() : nullptr;
    // Without a sprite the component turns itself off, while Update still checks for a null
    // sprite.
    if (!sprite)
        enabled = false;
}

void ControllerConnectionSwapSprite::Update(float dt)
{
    (void)dt;
    if (!sprite)
        return;
    ControllerInputSystem* controller = EngineCore::GetInstance().GetSystem<ControllerInputSystem>();
    // A missing controller system counts as disconnected.
    const bool connected = controller && controller->isConnected;
    sprite->spriteSource = connected ? connectedSprite : disconnectedSprite;
}

void ControllerConnectionSwapSprite::DrawImGui()
{
    // A null picture is shown as "NULL", the same name Write stores for it.
    ImGui::Text("Connected Asset: %s", connectedSprite ? connectedSprite->name.c_str() : "NULL");
    ImGui::Text("Disconnected Asset: %s", disconnectedSprite ? disconnectedSprite->name.c_str() : "NULL");
}
}
