// CameraFollow: drags the graphics system's camera after the object it sits on, covering a fixed
// fraction of the remaining distance per second, so the view eases in behind a moving player. Where its
// scene has tile layers, the view stops at the map's edges rather than show the void beyond them.
#pragma once

#include "engine/BaseComponent.h"

namespace R37
{
class CameraFollow : public BaseBehavior
{
public:
    CameraFollow();
    ~CameraFollow() override;

    BaseComponent* Clone() const override { return new CameraFollow(*this); }
    void Read(Stream& stream) override;  // "Lerp Scale"
    void Write(Stream& stream) override; // "Lerp Scale"
    void Initialize() override;          // snaps the camera onto the object
    void Update(float dt) override;
    void DrawImGui() override;

    // Fraction of the remaining distance covered per second. Not clamped: dt * lerpScale above 1
    // overshoots, as the data asks.
    float lerpScale = 1.0f;
};
}
