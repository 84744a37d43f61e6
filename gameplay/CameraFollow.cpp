#include "gameplay/CameraFollow.h"

#include <algorithm>

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Stream.h"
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

// The world box the tile layers of the object's scene cover; false when it has none. A layer's
// translation is the centre of its top-left tile and its scale the size of a tile.
bool MapBox(const Object& object, Vec2& low, Vec2& high)
{
    const auto* manager = dynamic_cast<const ObjectManager*>(object.owner);
    if (!manager)
        return false;
    bool found = false;
    for (const Object* other : manager->objects)
    {
        const TilemapRenderer* layer = other->GetComponent<TilemapRenderer>();
        const Transform* transform = other->GetComponent<Transform>();
        if (!layer || !transform || layer->width <= 0 || layer->height <= 0)
            continue;
        const Vec2 tile = transform->GetWorldScale();
        const Vec2 first = transform->GetWorldTranslation(false, false);
        const Vec2 a{first.x - tile.x / 2, first.y + tile.y / 2};
        const Vec2 b{a.x + tile.x * static_cast<float>(layer->width), a.y - tile.y * static_cast<float>(layer->height)};
        const Vec2 layerLow{std::min(a.x, b.x), std::min(a.y, b.y)};
        const Vec2 layerHigh{std::max(a.x, b.x), std::max(a.y, b.y)};
        low = found ? Vec2{std::min(low.x, layerLow.x), std::min(low.y, layerLow.y)} : layerLow;
        high = found ? Vec2{std::max(high.x, layerHigh.x), std::max(high.y, layerHigh.y)} : layerHigh;
        found = true;
    }
    return found;
}

// On one axis: the view of half size `half` kept inside [low, high], or centred on it when wider.
float KeptInside(float at, float half, float low, float high)
{
    if (high - low <= 2 * half)
        return (low + high) / 2;
    return std::clamp(at, low + half, high - half);
}

// Where the camera looks to show the target: a window of any shape shows no void beyond the map where the
// map can fill it.
Vec2 OnTheMap(Vec2 target, const Camera& camera, const Object& object)
{
    const float scale = (camera.useUnitSize ? camera.UnitScale() : 1.0f) * camera.zoom;
    Vec2 low, high;
    if (!(scale > 0.0f) || camera.windowSize.x <= 0.0f || camera.windowSize.y <= 0.0f || !MapBox(object, low, high))
        return target;
    const Vec2 half{camera.windowSize.x / scale / 2, camera.windowSize.y / scale / 2};
    return Vec2{KeptInside(target.x, half.x, low.x, high.x), KeptInside(target.y, half.y, low.y, high.y)};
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
    Camera* camera = GameCamera();
    Transform* transform = TargetTransform(*this);
    if (!camera || !transform)
        return;
    camera->position = OnTheMap(transform->GetWorldTranslation(false, false), *camera, *GetOwner());
    camera->UpdateMatrix();
}

void CameraFollow::Update(float dt)
{
    Camera* camera = GameCamera();
    Transform* transform = TargetTransform(*this);
    if (!camera || !transform)
        return;
    const Vec2 target = OnTheMap(transform->GetWorldTranslation(false, false), *camera, *GetOwner());
    const float fraction = dt * lerpScale;
    camera->position.x += fraction * (target.x - camera->position.x);
    camera->position.y += fraction * (target.y - camera->position.y);
    camera->UpdateMatrix();
}

void CameraFollow::DrawImGui()
{
    // The label's spelling is the inspector's own.
    ImGui::InputFloat("Lerp Sclae", &lerpScale, 0.0f, 0.0f, "%.3f");
}
}
