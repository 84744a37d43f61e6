// DemoCamera: drives the graphics system's camera from the keyboard, whatever object carries it:
// W A S D move, Q and E turn, Z and X zoom (unclamped: past zero the view turns inside out).
// Every DemoCamera in the scene adds its own step.
#pragma once

#include "engine/BaseComponent.h"

namespace R37
{
class DemoCamera : public BaseBehavior
{
public:
    DemoCamera();
    ~DemoCamera() override;

    BaseComponent* Clone() const override;
    void Read(Stream& stream) override;  // "Move Speed", "Rotation Speed", "Zoom Speed"
    void Write(Stream& stream) override; // the same keys
    void Update(float dt) override;
    void DrawImGui() override;

    float moveSpeed = 10.0f;     // world units per second
    float rotationSpeed = 90.0f; // degrees per second
    float zoomSpeed = 1.0f;      // per second
};
}
