/*
 * Computes the squared world distance from an object to the object named "Player" in the same
 * ObjectManager. It returns false, leaving the output untouched, when either transform cannot be
 * found.
 */
#include "ui/PlayerDistance.h"

#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Transform.h"

namespace R37
{
bool SquaredDistanceToPlayer(const Object* object, float& squared)
{
    const ObjectManager* manager = object ? dynamic_cast<const ObjectManager*>(object->owner) : nullptr;
    const Object* player = manager ? manager->FindObject("Player") : nullptr;
    const Transform* own = object ? object->GetComponent<Transform>() : nullptr;
    const Transform* theirs = player ? player->GetComponent<Transform>() : nullptr;
    if (!own || !theirs)
        return false;
    const Vec2 p = theirs->GetWorldTranslation(false, false);
    const Vec2 o = own->GetWorldTranslation(false, false);
    const float dx = p.x - o.x;
    const float dy = p.y - o.y;
    // dx 3 and dy 4 give 25; taking the root is left to the caller.
    squared = dx * dx + dy * dy;
    return true;
}
}
