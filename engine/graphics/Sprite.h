// Sprite: draws its object as one quad, a frame of a sprite sheet or a flat colour, placed by the
// object's Transform. The quad keeps the frame's aspect with its shorter side one unit long, so the
// Transform's scale is the size of that side in world units.
// Depends on the mesh and sprite-source libraries for its assets and on GraphicsSystem to draw.
#pragma once

#include <string>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"
#include "engine/graphics/Matrix4.h"

namespace R37
{
class Mesh;
class SpriteSource;

class Sprite : public BaseComponent
{
public:
    Sprite();
    ~Sprite() override;

    BaseComponent* Clone() const override { return new Sprite(*this); }
    // "Mesh", "Sprite Source", "Frame Index", "Color", "Alpha", "Flip X", "Flip Y", "Position Offset".
    void Read(Stream& stream) override;
    // The same keys but "Position Offset"; an unset asset is written as "NULL".
    void Write(Stream& stream) override;
    // Culled against the camera's view; a missing Transform or Mesh disables the sprite after one warning.
    void Render() override;
    void DrawImGui() override;

    // The quad's size in the object's units: (1, 1) without a sheet, else the frame's aspect with the
    // shorter side 1.
    Vec2 QuadSize() const;

    int frameIndex = 0;                       // row by row from the sheet's top-left frame
    Color color{0.0f, 0.0f, 0.0f, 1.0f};      // added to the texture; the quad's colour without a sheet
    float alpha = 1.0f;
    const SpriteSource* spriteSource = nullptr; // not owned; null draws a flat quad
    const Mesh* mesh = nullptr;               // not owned
    // Signs rather than flags: each true "Flip X" read toggles, so a derived archetype can undo its base's.
    int flipX = 1;
    int flipY = 1;
    Vec2 positionOffset; // local units, before the object's scale, rotation and translation

protected:
    // Object name for the warnings; "" for a component without an owner.
    std::string OwnerName() const;
    // Tint, alpha, shader, frame and texture into the back end, then the mesh drawn with `transform`.
    void DrawWith(const Matrix4& transform) const;
};
}
