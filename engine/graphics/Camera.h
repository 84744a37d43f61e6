// Camera: the 2D orthographic camera. A world point is shifted by -position, turned counter-clockwise by
// rotation, scaled by the unit scale (pixels per world unit) and mapped so the window spans its size /
// zoom in those pixels. Movers write position, rotation and zoom directly, then call UpdateMatrix.
// The same values shape the text transform of the back end.
#pragma once

#include "engine/EngineBaseClass.h"
#include "engine/MathTypes.h"
#include "engine/graphics/Matrix4.h"

namespace R37
{
class Camera : public EngineBaseClass
{
public:
    Camera();

    void Read(Stream& stream) override; // "Use Unit Size", "Unit Size", "XY Scale Bias"
    void Initialize() override;         // records the client size

    // The product view * rotation * scaling * projection, row-vector form, kept in viewProjection;
    // returned transposed, as the shaders read it.
    Matrix4 BuildViewProjection(Vec2 atPosition, float angleRadians);
    // Rebuilds the back end's worldViewProjection; nothing while a client side is 0 (minimised).
    void UpdateMatrix();
    // After the window changed size: viewport and matrix follow; nothing while a side is 0.
    void Resize();
    // Pixels per world unit at zoom 1 from "Unit Size" and "XY Scale Bias", whatever "Use Unit Size" says;
    // never more than fits the unit height in the window.
    float UnitScale() const;

    Vec2 position;
    float z = -10.0f;       // the eye's depth
    float rotation = 0.0f;  // degrees
    float zoom = 1.0f;      // the view covers window size / zoom
    bool useUnitSize = true;
    Vec2 unitSize{640.0f, 180.0f}; // world units across and down the window at zoom 1
    float scaleBias = 1.0f;        // 0 fits the unit height, 1 the unit width, between blends
    Matrix4 viewProjection;        // the last product built, untransposed
    Vec2 windowSize{-1.0f, -1.0f}; // client size as last recorded, pixels

private:
    Vec2 ClientSize() const;
};
}
