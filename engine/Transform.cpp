/*
 * Turns an object's stored translation, rotation, scale and anchors into world values and a draw
 * matrix. World translation, rotation and scale are recomputed by walking the owner's parent chain
 * on every call. GetMatrix caches only the local matrix behind isDirty and multiplies in each
 * parent's matrix anew. Anchors and screen-based axes need the window's client size. The
 * two-argument GetWorldTranslation reads it only when some link of the chain needs it, then hands
 * that one size down the chain.
 */
#include "engine/Transform.h"

#include <cmath>

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/Stream.h"
#include "engine/graphics/GraphicsSystem.h"
#include "platform/Window.h"

namespace R37
{
bool Transform::debugDraw = false;

namespace
{
// Pi over 180: rotation is stored in degrees, while the trigonometry in GetMatrix takes radians.
const float kDegreesToRadians = 0.017453292f;

// Indexed by the enum values, so the string at position i reads back as anchor i. The fraction and
// shift tables below share that order, with None last.
const char* const kXAnchorNames[] = {"Left", "Center", "Right", "None"};
const char* const kYAnchorNames[] = {"Top", "Center", "Bottom", "None"};

// Window fractions, from the centre: left and bottom are negative.
const float kXAnchorFraction[] = {-0.5f, 0.0f, 0.5f, 0.0f};
// Top is positive, so world y grows upward from the window centre; None adds nothing.
const float kYAnchorFraction[] = {0.5f, 0.0f, -0.5f, 0.0f};
// The matrix shifts by world units instead; both conventions are what the content was made with.
const float kXAnchorShift[] = {0.0f, 0.5f, 1.0f, 0.0f};
const float kYAnchorShift[] = {0.0f, 0.5f, 1.0f, 0.0f};

// Any other string leaves the anchor as it was.
template <typename Anchor>
void ReadAnchor(Stream& stream, const char* key, const char* const (&names)[4], Anchor& anchor)
{
    std::string text;
    // A missing key keeps the current anchor; "None" is matched like the others and sets index 3.
    if (!stream.Read(key, text))
        return;
    for (int32_t i = 0; i < 4; ++i)
        if (text == names[i])
            anchor = static_cast<Anchor>(i);
}

// A window that has no size yet (none at all, or minimised to nothing) must not turn positions into NaN.
float Divisor(float size)
{
    return size > 0.0f ? size : 1.0f;
}

// Example for a window 800 wide: a world-unit Left axis gives t + (-0.5 × 800) = t - 400. A
// screen-based axis with t 0.25 and no anchor gives (0.25 + 0) × 800 = 200. Asked as a fraction,
// the screen-based one gives 0.25 and the world one t / 800 + anchor.
float WorldAxis(float t, float anchor, bool screenBased, bool asFraction, float windowSize)
{
    if (asFraction)
        return screenBased ? t + anchor : t / Divisor(windowSize) + anchor;
    return screenBased ? (t + anchor) * windowSize : t + anchor * windowSize;
}

// The window's client size in pixels; without a window (headless runs) the size it is configured to open
// with, and nothing at all without a platform system.
Vec2 WindowClientSize()
{
    PlatformSystem* platform = EngineCore::GetInstance().GetSystem<PlatformSystem>();
    if (!platform)
        return Vec2{};
    if (!platform->windowHandle)
        return Vec2{static_cast<float>(platform->settings.width), static_cast<float>(platform->settings.height)};
    int x = 0, y = 0, width = 0, height = 0;
    Platform::GetWindowClientRect(platform->windowHandle, x, y, width, height);
    return Vec2{static_cast<float>(width), static_cast<float>(height)};
}
}

Transform::Transform() : BaseComponent("Transform") {}

Transform::Transform(const Transform& other)
    : BaseComponent(other), translation(other.translation), rotation(other.rotation), scale(other.scale),
      xAnchor(other.xAnchor), yAnchor(other.yAnchor), xScreenBased(other.xScreenBased),
      yScreenBased(other.yScreenBased)
{
}

Transform::~Transform() = default;

void Transform::Read(Stream& stream)
{
    stream.Read("Translation", translation);
    stream.Read("Rotation", rotation);
    stream.Read("Scale", scale);
    ReadAnchor(stream, "X Anchor", kXAnchorNames, xAnchor);
    ReadAnchor(stream, "Y Anchor", kYAnchorNames, yAnchor);
    stream.Read("X Screen Based", xScreenBased);
    stream.Read("Y Screen Based", yScreenBased);
    isDirty = true;
}

void Transform::Write(Stream& stream)
{
    stream.Write("Translation", translation);
    stream.Write("Scale", scale);
    stream.Write("Rotation", rotation);
}

Transform* Transform::GetParentTransform() const
{
    Object* object = GetOwner();
    if (!object || !object->parent)
        return nullptr;
    return object->parent->GetComponent<Transform>();
}

Vec2 Transform::GetWorldTranslation(bool xAsFraction, bool yAsFraction) const
{
    // Most objects sit in world units with no anchor: the window size cannot change their answer (it is
    // multiplied by 0), so it is read only where the chain depends on it.
    const Transform* parent = GetParentTransform();
    // The own flags are checked first; the parents are checked below only while none of these
    // needs the window. The 0.0f added in the shortcut keeps it identical to the general form,
    // which also turns a -0 translation into +0.
    bool usesWindow = xAsFraction || yAsFraction || xAnchor != XAnchorNone || yAnchor != YAnchorNone ||
                      xScreenBased || yScreenBased;
    // A plain object without a parent, the usual case on the contact pass's path: what the general form
    // gives for it (anchor 0 times window 0).
    if (!parent && !usesWindow)
        return Vec2{translation.x + 0.0f, translation.y + 0.0f};
    // Stops at the first link with an anchor or a screen-based axis. The size is then read once
    // and passed to every link, so no parent reads the window again.
    for (const Transform* link = parent; link && !usesWindow; link = link->GetParentTransform())
        usesWindow = link->xAnchor != XAnchorNone || link->yAnchor != YAnchorNone || link->xScreenBased ||
                     link->yScreenBased;
    return GetWorldTranslation(xAsFraction, yAsFraction, usesWindow ? WindowClientSize() : Vec2{});
}

Vec2 Transform::GetWorldTranslation(bool xAsFraction, bool yAsFraction, Vec2 clientSize) const
{
    // A None anchor picks the last table entry, 0, so only the translation counts.
    Vec2 world{WorldAxis(translation.x, kXAnchorFraction[xAnchor], xScreenBased, xAsFraction, clientSize.x),
               WorldAxis(translation.y, kYAnchorFraction[yAnchor], yScreenBased, yAsFraction, clientSize.y)};
    if (const Transform* parent = GetParentTransform())
    {
        // The parent's scale stretches the offset; its rotation does not turn it.
        Vec2 parentScale = parent->GetWorldScale();
        // Same flags and client size as this call, so the whole chain is measured against one
        // window.
        Vec2 parentWorld = parent->GetWorldTranslation(xAsFraction, yAsFraction, clientSize);
        // Example: a local (2, 0) under a parent of world scale (3, 3) at (10, 5) lands at
        // (2×3+10, 0×3+5) = (16, 5).
        world = Vec2{world.x * parentScale.x + parentWorld.x, world.y * parentScale.y + parentWorld.y};
    }
    return world;
}

Vec2 Transform::GetTranslationScale() const
{
    Vec2 perUnit{1.0f, 1.0f};
    // A screen-based axis moves by the whole window size per unit of translation, as in WorldAxis;
    // the window is read only in that case.
    if (xScreenBased || yScreenBased)
    {
        const Vec2 client = WindowClientSize();
        if (xScreenBased)
            perUnit.x = client.x;
        if (yScreenBased)
            perUnit.y = client.y;
    }
    if (const Transform* parent = GetParentTransform())
    {
        const Vec2 parentScale = parent->GetWorldScale();
        // Example: a screen-based x in an 800-pixel window under a parent of world scale 2 gives
        // 1600 per unit.
        perUnit = Vec2{perUnit.x * parentScale.x, perUnit.y * parentScale.y};
    }
    return perUnit;
}

float Transform::GetWorldRotation() const
{
    const Transform* parent = GetParentTransform();
    // Rotations add up the chain in degrees, with no wrapping.
    return parent ? rotation + parent->GetWorldRotation() : rotation;
}

Vec2 Transform::GetWorldScale() const
{
    const Transform* parent = GetParentTransform();
    if (!parent)
        return scale;
    Vec2 parentScale = parent->GetWorldScale();
    return Vec2{scale.x * parentScale.x, scale.y * parentScale.y};
}

Matrix4 Transform::GetMatrix()
{
    // Rebuilt only while dirty: after Read, after a copy, or after an edit that sets the flag.
    if (isDirty)
    {
        const float angle = rotation * kDegreesToRadians;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        matrix = Matrix4{};
        matrix.m[0][0] = c * scale.x;
        matrix.m[0][1] = s * scale.y;
        // Here the anchor adds 0, 0.5 or 1 world unit to the stored translation, not a window
        // fraction as in GetWorldTranslation.
        matrix.m[0][3] = translation.x + kXAnchorShift[xAnchor];
        matrix.m[1][0] = -s * scale.x;
        matrix.m[1][1] = c * scale.y;
        matrix.m[1][3] = translation.y + kYAnchorShift[yAnchor];
        isDirty = false;
    }
    // Only the local part is cached. The parents' matrices are taken again on each call, so a
    // moved parent shows at once.
    if (Transform* parent = GetParentTransform())
        return parent->GetMatrix() * matrix;
    return matrix;
}

XAnchor Transform::GetXAnchor() const
{
    if (xAnchor != XAnchorNone)
        return xAnchor;
    const Transform* parent = GetParentTransform();
    // Recurses up the chain until a link has its own anchor; the result is None at the root.
    return parent ? parent->GetXAnchor() : XAnchorNone;
}

YAnchor Transform::GetYAnchor() const
{
    if (yAnchor != YAnchorNone)
        return yAnchor;
    const Transform* parent = GetParentTransform();
    return parent ? parent->GetYAnchor() : YAnchorNone;
}

void Transform::GetScreenOffset(Vec2& offset) const
{
    // Starts at this transform itself and adds to whatever offset already holds.
    for (const Transform* link = this; link; link = link->GetParentTransform())
    {
        if (link->xScreenBased)
            offset.x += link->translation.x;
        if (link->yScreenBased)
            offset.y += link->translation.y;
    }
}

void Transform::Render()
{
    if (!debugDraw)
        return;
    GraphicsSystem* graphics = GraphicsSystem::ForDebugDrawing();
    if (!graphics)
        return;
    // The outline is drawn in world units, with no window fractions.
    graphics->DrawRectangle(GetWorldTranslation(false, false), GetWorldScale(), GetWorldRotation());
}

void Transform::DrawImGui()
{
    // The suffix after ## keeps the combo boxes of different transforms distinct to ImGui while
    // they show the same label.
    const std::string id = std::to_string(this->id);
    if (ImGui::InputFloat2("Translation", &translation.x))
        isDirty = true;
    if (ImGui::InputFloat2("Scale", &scale.x))
        isDirty = true;
    if (ImGui::InputFloat("Rotation", &rotation, 0.0f, 0.0f, "%.3f"))
        isDirty = true;
    // The combo edits an int copy, which is written back to the anchor only when the choice
    // changes.
    int x = xAnchor;
    if (ImGui::Combo(("X Anchor##" + id).c_str(), &x, kXAnchorNames, 4))
        xAnchor = static_cast<XAnchor>(x);
    int y = yAnchor;
    if (ImGui::Combo(("Y Anchor##" + id).c_str(), &y, kYAnchorNames, 4))
        yAnchor = static_cast<YAnchor>(y);
    ImGui::Checkbox("X Screen", &xScreenBased);
    ImGui::Checkbox("Y Screen", &yScreenBased);
}
}
