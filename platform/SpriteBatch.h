// SpriteBatch: a deferred queue of textured quads, drawn in submission order when the frame ends it,
// over everything drawn before. Positions are in batch units mapped to window pixels by the transform
// given to Begin (y down), then to the viewport. Vertices are computed on the CPU; one program, one
// dynamic vertex buffer (orphaned at each End), one vertex-array object.
// Needs the GL context current from construction to Release.
#pragma once

#include <cstdint>
#include <vector>

namespace R37::Platform
{
struct Float2
{
    float x = 0.0f;
    float y = 0.0f;
};

struct Float4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// A source rectangle in texels: left and top inclusive, right and bottom exclusive.
struct SpriteRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A 2D affine map in row-vector form: (x, y) becomes (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy).
struct SpriteTransform
{
    float m11 = 1.0f, m12 = 0.0f;
    float m21 = 0.0f, m22 = 1.0f;
    float dx = 0.0f, dy = 0.0f;
};

class SpriteBatch
{
public:
    SpriteBatch();
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // False when the program could not be built (the batch then draws nothing).
    bool IsValid() const { return program != 0; }

    // Opens a deferred batch; sampler is bound on unit 0 while drawing; the viewport is in pixels.
    void Begin(uint32_t sampler, const SpriteTransform& transform, int viewportWidth, int viewportHeight);
    // Queues a quad of the source rectangle (the whole texture when null), scaled about origin, turned
    // by rotation radians (clockwise on screen, since y points down) and placed with origin at position.
    // Colour multiplies the texels. Ignored outside Begin/End.
    void Draw(uint32_t texture, int textureWidth, int textureHeight, Float2 position, const SpriteRect* source,
              Float4 color, float rotation, Float2 origin, Float2 scale);
    // Draws every queued quad in order, then clears the queue.
    void End();
    bool IsOpen() const { return open; }
    // Frees the GL objects while the context still exists; the batch draws nothing afterwards.
    void Release();

private:
    // 32 bytes: position in clip space, texture coordinate, colour.
    struct BatchVertex
    {
        float x, y;
        float u, v;
        float r, g, b, a;
    };
    struct Run
    {
        uint32_t texture;
        uint32_t firstVertex;
        uint32_t vertexCount;
    };

    uint32_t program = 0;
    uint32_t vertexBuffer = 0;
    uint32_t vertexLayout = 0;
    uint32_t sampler = 0; // not owned: the back end's
    SpriteTransform transform;
    int viewportWidth = 0;
    int viewportHeight = 0;
    bool open = false;
    std::vector<BatchVertex> vertices; // kept between frames to avoid reallocating
    std::vector<Run> runs;             // consecutive quads of one texture
};
}
