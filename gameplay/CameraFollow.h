// CameraFollow: drags the graphics system's camera after the object it sits on, covering a fixed
// fraction of the remaining distance per second, so the view eases in behind a moving player. Where its
// scene has tile layers, the view stops at the map's edges rather than show the void beyond them; the
// map's extent is kept, and looked for again only when tile layers start or end.
#pragma once

#include <cstdint>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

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

    uint64_t mapSearches = 0; // walks of the scene for its tile layers, ever (tests bound them)

private:
    // Where the camera looks to show the target: inside the map where the map can fill the view.
    Vec2 OnTheMap(Vec2 target);

    // The world box of the scene's tile layers, as of the layer count it was found at. Finding it walks
    // every object of the scene, which a frame cannot afford.
    bool mapKnown = false;
    bool hasMap = false;
    Vec2 mapLow, mapHigh;
    uint64_t mapLayerChanges = 0; // TilemapRenderer::layerChanges when the box was found
};
}
