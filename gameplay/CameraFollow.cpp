/*
 * Moves the graphics system's camera toward the owner's world position on every update. That
 * position first passes through OnTheMap, which clamps it so the view stays inside the union of
 * the scene's tile-layer boxes. The box is cached and rebuilt only when the static counter
 * TilemapRenderer::layerChanges moves. Without a graphics system, or without a Transform on the
 * owner, the camera is left alone.
 */
#include "gameplay/CameraFollow.h"

#include <algorithm>

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Stream.h"
#include "engine/TileGrid.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/TilemapRenderer.h"

namespace R37
{
namespace
{
Camera* GameCamera()
{
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    return graphics ? &graphics->camera : nullptr;
}

Transform* TargetTransform(const BaseComponent& component)
{
    Object* object = component.GetOwner();
    return object ? object->GetComponent<Transform>() : nullptr;
}

// The world box the tile layers of the object's scene cover; false when it has none.
bool MapBox(const Object& object, Vec2& low, Vec2& high)
{
    // Only an object owned by an ObjectManager has a scene to search; any other owner reports no
    // map.
    const auto* manager = dynamic_cast<const ObjectManager*>(object.owner);
    if (!manager)
        return false;
    bool found = false;
    for (const Object* other : manager->objects)
    {
        const TilemapRenderer* layer = other->GetComponent<TilemapRenderer>();
        const Transform* transform = layer ? other->GetComponent<Transform>() : nullptr;
        Vec2 layerLow, layerHigh;
        if (!transform || !TileGrid::Of(*transform, layer->width, layer->height).Bounds(layerLow, layerHigh))
            continue;
        // The first layer found sets the box; each later one widens it to the union of both.
        low = found ? Vec2{std::min(low.x, layerLow.x), std::min(low.y, layerLow.y)} : layerLow;
        high = found ? Vec2{std::max(high.x, layerHigh.x), std::max(high.y, layerHigh.y)} : layerHigh;
        found = true;
    }
    return found;
}

// On one axis: the view of half size `half` kept inside [low, high], or centred on it when wider.
float KeptInside(float at, float half, float low, float high)
{
    // Example: with low 0, high 8 and half 5, the map is narrower than the 10-unit view, so the
    // camera sits at 4. With high 20 and at 2, the camera is clamped up to 5.
    if (high - low <= 2 * half)
        return (low + high) / 2;
    return std::clamp(at, low + half, high - half);
}
}

CameraFollow::CameraFollow() : BaseBehavior("CameraFollow") {}

CameraFollow::~CameraFollow() = default;

void CameraFollow::Read(Stream& stream)
{
    stream.Read("Lerp Scale", lerpScale);
}

void CameraFollow::Write(Stream& stream)
{
    stream.Write("Lerp Scale", lerpScale);
}

void CameraFollow::Initialize()
{
    mapKnown = false; // a clone's copy describes another scene
    Camera* camera = GameCamera();
    Transform* transform = TargetTransform(*this);
    if (!camera || !transform)
        return;
    camera->position = OnTheMap(transform->GetWorldTranslation(false, false));
    camera->UpdateMatrix();
}

void CameraFollow::Update(float dt)
{
    Camera* camera = GameCamera();
    Transform* transform = TargetTransform(*this);
    if (!camera || !transform)
        return;
    const Vec2 target = OnTheMap(transform->GetWorldTranslation(false, false));
    // A fixed fraction of the gap per unit time: with lerpScale 1 and dt 0.016, the camera closes
    // 1.6% of the gap this frame.
    const float fraction = dt * lerpScale;
    camera->position.x += fraction * (target.x - camera->position.x);
    camera->position.y += fraction * (target.y - camera->position.y);
    camera->UpdateMatrix();
}

Vec2 CameraFollow::OnTheMap(Vec2 target)
{
    const Camera* camera = GameCamera();
    const Object* object = GetOwner();
    if (!camera || !object)
        return target;
    // The scene is searched on first use and again whenever a tile layer has started or ended
    // since the last search.
    if (!mapKnown || mapLayerChanges != TilemapRenderer::layerChanges)
    {
        hasMap = MapBox(*object, mapLow, mapHigh);
        mapKnown = true;
        mapLayerChanges = TilemapRenderer::layerChanges;
        ++mapSearches;
    }
    const float scale = (camera->useUnitSize ? camera->UnitScale() : 1.0f) * camera->zoom;
    // The !(scale > 0) form also returns the target unclamped when scale is NaN.
    if (!hasMap || !(scale > 0.0f) || camera->windowSize.x <= 0.0f || camera->windowSize.y <= 0.0f)
        return target;
    // Half the view in world units: a 1280-pixel window at scale 64 gives a half width of 10.
    const Vec2 half{camera->windowSize.x / scale / 2, camera->windowSize.y / scale / 2};
    return Vec2{KeptInside(target.x, half.x, mapLow.x, mapHigh.x), KeptInside(target.y, half.y, mapLow.y, mapHigh.y)};
}

void CameraFollow::DrawImGui()
{
    // The label's spelling is the inspector's own.
    ImGui::InputFloat("Lerp Sclae", &lerpScale, 0.0f, 0.0f, "%.3f");
}
}
