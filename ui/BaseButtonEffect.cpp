/*
 * Provides the helpers the effects share: a countdown that fires once per armed delay, and reading
 * and showing button looks.
 */
#include "ui/BaseButtonEffect.h"

#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/DataLookups.h"

namespace R37
{
BaseButtonEffect::~BaseButtonEffect() = default;

bool CountDownButtonDelay(float& delayTimer, float dt)
{
    if (delayTimer == -1.0f)
        return false;
    // Example: a delay of 0.25 with dt 0.1 goes to 0.15, 0.05, then -0.05, and fires on the fourth
    // update. A delay of 0 fires on the first update.
    if (delayTimer > 0.0f)
    {
        delayTimer -= dt;
        return false;
    }
    delayTimer = -1.0f;
    return true;
}

void ReadLook(Stream& stream, const std::string& key, const SpriteSource*& look)
{
    std::string sheetName;
    if (!stream.Read(key, sheetName))
        return;
    look = sheetName.empty() || sheetName == "NULL" ? nullptr : LookUpAsset<SpriteSource>(sheetName);
}

void ShowLook(Object* object, const SpriteSource* look)
{
    if (!object || !look)
        return;
    if (Sprite* sprite = object->GetComponent<Sprite>())
        sprite->spriteSource = look;
}
}
