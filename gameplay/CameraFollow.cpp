#include "gameplay/CameraFollow.h"

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"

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
    camera->position = transform->GetWorldTranslation(false, false);
    camera->UpdateMatrix();
}

void CameraFollow::Update(float dt)
{
    Camera* camera = GameCamera();
    Transform* transform = TargetTransform(*this);
    if (!camera || !transform)
        return;
    const Vec2 target = transform->GetWorldTranslation(false, false);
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
