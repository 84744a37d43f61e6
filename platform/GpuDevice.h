// GpuDevice: our thin layer over OpenGL 3.3 core (functions loaded by libepoxy) in an SDL2 window.
// It makes the context, compiles programs, creates buffers, textures and the sampler, applies the fixed
// pipeline state, draws, clears, presents and reads the back buffer for tests. It knows nothing of the
// engine: handles are plain GL names (0 = none) and vertices are raw bytes of the one vertex layout.
// Every function must run on the thread that owns the context; releases are skipped when no context is
// current, so an object freed after the context is gone never reaches the driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

struct SDL_Window;

namespace R37::Platform
{
// The back end's handles in one place. The window is the window system's; the context is ours.
struct GpuDevice
{
    SDL_Window* window = nullptr; // not owned
    void* context = nullptr;      // SDL_GLContext, owned; the editor's back ends draw through it too
};

// Primitive kinds, named as the draw calls of the original pipeline number them.
enum class GpuPrimitive
{
    Points,
    Lines,
    LineStrip,
    Triangles,
    TriangleStrip
};

// The one vertex layout: position (2 floats) at byte 0, colour (4 floats) at 8, texture coordinate
// (2 floats) at 24; 32 bytes a vertex.
constexpr size_t GpuVertexSize = 32;

// --- Context --------------------------------------------------------------------------------------
// Sets the attributes a 3.3 core, double-buffered RGBA8 context needs. They bind the X11 visual, so
// they must be set before the window is created.
void SetGpuWindowAttributes();
// Creates and makes current a context on the window; false (with the reason) when it cannot, or when
// the driver gives less than 3.3.
bool CreateGpuContext(GpuDevice& device, std::string& error);
// Asks for vertical sync; false when the driver refuses (Xvfb does): the loop then runs unpaced.
bool SetGpuSwapInterval(int interval);
void DestroyGpuContext(GpuDevice& device);
bool HasCurrentGpuContext();
// The window's drawable size in pixels; 0 by 0 without a window.
void GetGpuDrawableSize(SDL_Window* window, int& width, int& height);
void PresentGpuFrame(const GpuDevice& device);

// --- Programs -------------------------------------------------------------------------------------
// A linked program from GLSL sources; 0 with the compiler's or linker's log on failure.
uint32_t CreateGpuProgram(const char* vertexSource, const char* fragmentSource, std::string& log);
// Ties a uniform block to a binding point and a sampler uniform to a texture unit; absent names are
// ignored (a shader that does not use them).
void BindGpuUniformBlock(uint32_t program, const char* blockName, uint32_t binding);
void BindGpuSamplerUnit(uint32_t program, const char* uniformName, int unit);
void UseGpuProgram(uint32_t program);
void DeleteGpuProgram(uint32_t& program);

// --- Buffers --------------------------------------------------------------------------------------
uint32_t CreateGpuUniformBuffer(size_t bytes);
// Replaces the whole buffer and binds it to its binding point.
void UpdateGpuUniformBuffer(uint32_t buffer, const void* data, size_t bytes, uint32_t binding);
// A static vertex buffer; 0 when count is 0 or the driver refuses.
uint32_t CreateGpuVertexBuffer(const void* vertices, uint32_t count);
// What the shaders take from the colours of a buffer made by CreateGpuVertexBuffer (until it is deleted
// or its context destroyed): the least alpha squared, the weight of the vertex colour's alpha; whether
// no vertex adds colour (red, green and blue times alpha all zero); and the largest magnitude of any
// component (infinite when one is not a number). Any other name: 0, false and infinite.
struct GpuVertexColours
{
    float alphaFloor = 0.0f;
    bool uncoloured = false;
    float largest = std::numeric_limits<float>::infinity();
    bool oneColour = false; // every vertex has the same colour, bit for bit, and it is finite
};
GpuVertexColours GpuVertexColoursOf(uint32_t buffer);
void DeleteGpuBuffer(uint32_t& buffer);
// The vertex-array object holding the vertex layout.
uint32_t CreateGpuVertexLayout();
void BindGpuVertexLayout(uint32_t layout);
void DeleteGpuVertexLayout(uint32_t& layout);
// Draws count vertices of a buffer with the vertex layout bound.
void DrawGpuVertices(uint32_t layout, uint32_t buffer, GpuPrimitive primitive, uint32_t count);

// What one instanced draw changes per instance, 112 bytes: the object transform by columns (column j
// holds element j of each stored row), the tint, the texture offset, the alpha, which of the draw's
// texture units the instance samples (-1: none, a flat colour) and a rectangle that texture coordinates
// are clamped to (min u, min v, max u, max v; unbounded where nothing is clamped).
struct GpuInstance
{
    float transform[16];
    float tint[4];
    float texOffset[2];
    float alpha;
    float textureUnit;
    float uvClamp[4];
};
static_assert(sizeof(GpuInstance) == 112, "the instance attributes read 112 bytes");
// A streaming buffer: written at rising offsets, from the start again when full; orphaned (its storage
// handed back to the driver and replaced) only to grow.
uint32_t CreateGpuStreamBuffer(size_t bytes);
// Gives the buffer fresh storage of the given size; the old contents stay with draws already queued.
void OrphanGpuStreamBuffer(uint32_t buffer, size_t bytes);
void WriteGpuStreamBuffer(uint32_t buffer, size_t offset, const void* data, size_t bytes);
// The vertex-array object for instanced draws: the vertex layout at locations 0-2, the instance
// attributes at 3-9 advancing once an instance.
uint32_t CreateGpuInstancedLayout();
// Draws instanceCount instances of count vertices of a buffer; the instances are read from
// instanceBuffer from byte instanceOffset. One GL draw call.
void DrawGpuInstances(uint32_t layout, uint32_t buffer, GpuPrimitive primitive, uint32_t count,
                      uint32_t instanceBuffer, size_t instanceOffset, uint32_t instanceCount);
// GL draw calls made since the count was last taken (read once a frame by the benchmark and the editor).
uint32_t TakeGpuDrawCallCount();
// Sends the commands given so far to the GPU without waiting for them.
void SubmitGpuCommands();
// Counts one draw call made by a back-end file that calls the driver itself (the sprite batch).
void CountGpuDrawCall();

// --- Textures and sampling ------------------------------------------------------------------------
// An RGBA8 texture of one level from tightly packed rows, top row first; 0 on failure.
uint32_t CreateGpuTexture(const uint8_t* rgba, int width, int height);
// True for a texture made by CreateGpuTexture whose every texel has full alpha (until it is deleted or
// its context destroyed); false for any other name.
bool IsGpuTextureOpaque(uint32_t texture);
void BindGpuTexture(uint32_t texture, int unit);
// The texture last bound to unit 0 through this layer (batched draws remember it when submitted).
uint32_t BoundGpuTexture();
void DeleteGpuTexture(uint32_t& texture);
// Point filtering, clamp on every axis, level 0 only.
uint32_t CreateGpuPointSampler();
void BindGpuSampler(uint32_t sampler, int unit);
void DeleteGpuSampler(uint32_t& sampler);

// --- Fixed state ----------------------------------------------------------------------------------
// Solid fill, no culling, no depth, no scissor, no multisampling.
void ApplyGpuRasterizerState();
// Colour: source alpha over; alpha: source replaces destination.
void ApplyGpuBlendState();
// Turns that blending off and on again. Off gives the same pixels wherever the source alpha is 1, and
// the rasteriser then need not read what is under them.
void SetGpuBlending(bool enabled);
// Whether draws write red, green and blue (alpha is always written); cleared targets write all four again.
void SetGpuColourWrites(bool enabled);
// The window's back buffer as the target.
void BindGpuDefaultTarget();
void SetGpuViewport(int width, int height);
void ClearGpuTarget(float r, float g, float b, float a);

// Rows of the current back buffer, top row first, 4 bytes a pixel (tests look at what was drawn).
bool ReadGpuBackBuffer(int width, int height, std::vector<uint8_t>& pixels);
// True when the driver reported an error since the last call (clears the error queue).
bool TakeGpuError();
}
