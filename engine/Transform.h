// Transform: where an object is. Translation, rotation in degrees and scale, plus two kinds of screen
// placement for interface elements: anchors to a window edge or its centre, and axes whose translation is
// a fraction of the window size. World values walk the parent chain at every call; only the local matrix
// is cached, behind isDirty, because sprites ask for it every frame.
#pragma once

#include <cstdint>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"
#include "engine/graphics/Matrix4.h"

namespace R37
{
enum XAnchor : int32_t
{
    XAnchorLeft = 0,
    XAnchorCenter = 1,
    XAnchorRight = 2,
    XAnchorNone = 3
};

enum YAnchor : int32_t
{
    YAnchorTop = 0,
    YAnchorCenter = 1,
    YAnchorBottom = 2,
    YAnchorNone = 3
};

class Transform : public BaseComponent
{
public:
    Transform();
    Transform(const Transform& other); // the cache starts over: identity and dirty
    ~Transform() override;

    BaseComponent* Clone() const override { return new Transform(*this); }
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // "Translation", "Scale", "Rotation" only
    void Render() override;              // the outline, while debugDraw is set
    void DrawImGui() override;

    // With a flag false the axis is in world units; true gives a fraction of the window, from its centre.
    // Reads the window's client size when an axis of the chain depends on it.
    Vec2 GetWorldTranslation(bool xAsFraction, bool yAsFraction) const;
    // The same for a given client size in pixels (what the call above reads from the window).
    Vec2 GetWorldTranslation(bool xAsFraction, bool yAsFraction, Vec2 clientSize) const;
    // How far the world translation moves per unit of the own translation, per axis: the parents' world
    // scale, times the window's size on a screen-based axis. Zero where the translation cannot move it.
    Vec2 GetTranslationScale() const;
    float GetWorldRotation() const;
    Vec2 GetWorldScale() const;
    // Stored rows for the shaders: parent's matrix times the cached local one. Rebuilds the cache if dirty.
    Matrix4 GetMatrix();
    // The own anchor, or while that is None the parent's effective one.
    XAnchor GetXAnchor() const;
    YAnchor GetYAnchor() const;
    // Adds the translation of every screen-based axis up the chain; callers start from (0, 0).
    void GetScreenOffset(Vec2& offset) const;
    // The first Transform of the owner's parent; null at the end of the chain or without an owner.
    Transform* GetParentTransform() const;

    static void ToggleDebugDraw() { debugDraw = !debugDraw; }

    Vec2 translation;          // set isDirty after changing it directly
    float rotation = 0.0f;     // degrees, clockwise on screen; set isDirty after changing it
    Vec2 scale{1.0f, 1.0f};    // set isDirty after changing it
    Matrix4 matrix;            // local cache, valid while isDirty is false
    bool isDirty = true;
    XAnchor xAnchor = XAnchorNone;
    YAnchor yAnchor = YAnchorNone;
    bool xScreenBased = false; // translation.x is a fraction of the window width
    bool yScreenBased = false; // translation.y is a fraction of the window height

    static bool debugDraw;     // outlines of every transform; off at start
};
}
