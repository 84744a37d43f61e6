// The squared distance from an object of the world to the player, shared by the proximity behaviours.
#pragma once

namespace R37
{
class Object;

// The first object named "Player" in the manager owning `object`, measured between the first Transforms
// of the two. False, with squared untouched, when there is no manager, player or Transform to measure.
bool SquaredDistanceToPlayer(const Object* object, float& squared);
}
