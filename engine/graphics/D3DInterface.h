// D3DInterface: the engine's whole contact with the GPU, over our OpenGL layer. It makes the context on
// the window, the pipeline state, the three shader programs and the constant buffers; opens each frame
// (state, clear, sprite batch begun with the text transform); draws vertex buffers; loads textures and
// fonts; draws text. Not a system: GraphicsSystem holds it, owns it and forwards to it. Drawing
// components write objectConstants, bind a pixel shader, call UpdateConstantBuffers, then draw.
// Draws are queued, not sent at once: consecutive draws of one mesh buffer under the same program,
// topology and camera (and, between them, at most eight textures) become one instanced GL draw whose
// instances carry each draw's transform, tint, texture offset, alpha and texture unit, in submission
// order, so blending sees the same sequence.
// The queue goes out (Flush) before anything else draws with GL: the editor, the text, a read-back,
// presenting. The vertex shader does the same arithmetic on the same values, so pixels do not change.
// Without a context (no window: headless runs and unit tests) every operation quietly does nothing and
// every creation fails with its message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineBaseClass.h"
#include "engine/MathTypes.h"
#include "engine/PresentWait.h"
#include "engine/graphics/Matrix4.h"
#include "engine/graphics/MeshBuffer.h"
#include "engine/graphics/Texture.h"
#include "platform/GpuDevice.h"
#include "platform/GpuPresenter.h"
#include "platform/SpriteBatch.h"
#include "platform/SpriteFont.h"

namespace R37
{
using Platform::SpriteBatch;
using Platform::SpriteFont;

// The vertex shader's constants, 160 bytes, in the shader's order and packing.
struct cbPerObject
{
    Matrix4 worldViewProjection; // the camera, stored transposed: clip = W * q
    Matrix4 transform;           // the object: q = T * (x, y, 0, 1)
    Color tintColor;             // added to the vertex colour, weighted by its own alpha
    Vec2 texOffset;              // added to every texture coordinate: the frame of a sheet
    float alpha = 0.0f;
    float padding = 0.0f;
};
static_assert(sizeof(cbPerObject) == 160, "the shader reads 160 bytes");
static_assert(offsetof(cbPerObject, transform) == 64 && offsetof(cbPerObject, tintColor) == 128 &&
                  offsetof(cbPerObject, texOffset) == 144 && offsetof(cbPerObject, alpha) == 152,
              "the shader's offsets");

// The motion shader's constants; only the timer is read.
struct fragBuffer
{
    float timer = 0.0f; // seconds of unfrozen motion
    float padding[3] = {0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(fragBuffer) == 16, "the GPU buffer holds 16 bytes");

// A linked program: the shared vertex shader with one of the three pixel shaders.
using PixelShader = uint32_t;

// Primitive topologies, numbered as the data and the original pipeline number them.
enum Topology : int
{
    TopologyPointList = 1,
    TopologyLineList = 2,
    TopologyLineStrip = 3,
    TopologyTriangleList = 4,
    TopologyTriangleStrip = 5
};

class D3DInterface : public EngineBaseClass
{
public:
    D3DInterface();
    ~D3DInterface() override;

    void Read(Stream& stream) override; // "Shader Motion"
    void Initialize() override;         // stops the program when the device or the shaders fail
    void Update(float dt) override;     // runs the motion timer while shader motion is on
    void Exit() override;

    // 0 success, 1 failure; each failing step logs its own line.
    int InitializeD3D();
    int InitializeShaders();
    int CreateRenderTarget();
    void SetViewport();
    void ReleaseAll();

    MeshBuffer* CreateMesh(const Vertex* vertices, uint32_t count);
    Texture* LoadTexture(const std::string& path);
    // Deletes a GPU texture; the queue goes out first when a draw in it samples the texture.
    void ReleaseTexture(uint32_t& texture);
    SpriteFont* LoadFont(const std::string& path); // owned by the caller; null on failure
    // Opens a frame. The target is set up and cleared when the frame first draws (its first Flush): until
    // then the last frame may still be on its way to the window, and queuing draws needs no GL.
    void BeginFrame();
    void UpdateConstantBuffers();
    // Queues a draw with the constants of the last UpdateConstantBuffers.
    void DrawMesh(uint32_t buffer, uint32_t count);
    // Draws text centred on a world position through the sprite batch; nothing with a null font.
    void DrawText(const SpriteFont* font, const std::string& text, Vec2 position, Color color, float rotation,
                  float scale);

    // Ours, for the layer under it.
    void SetTopology(int topology);
    void BindPixelShader(PixelShader shader);
    // UpdateConstantBuffers and a draw of the buffer in one, for callers that already hold the back end.
    void DrawWithConstants(const MeshBuffer& buffer, int topology);
    // Queues a draw whose per-draw values are given ready-made (tile layers keep theirs between frames);
    // the camera, program and texture are the current ones. The recorder sees it as a DrawMesh.
    void DrawPrepared(const Platform::GpuInstance& instance, uint32_t buffer, uint32_t count, int topology);
    // The per-draw values of the object constants, texture coordinates unclamped.
    static Platform::GpuInstance InstanceOf(const cbPerObject& constants);
    // Sends every queued draw to GL, in order. Call before drawing with GL by other means.
    void Flush();
    void EndSpriteBatch();  // draws the frame's queued text over everything
    // Shows the frame, with vertical sync where the driver allows it; takes the frame's draw count. Without
    // vertical sync the driver's swap waits until the frame is rasterised and copied to the window, so the
    // frame is only submitted here: the presenter's thread swaps it while the next frame's update runs, or,
    // where it cannot run, CompletePresent does.
    void Present();
    // Ends a submitted frame's swap, if one waits; BeginFrame calls it first, the frame loop before it sleeps.
    void CompletePresent();
    // With vertical sync: how long presenting held the thread since the last call (the frame loop takes it
    // once a frame). Nothing without it, where the loop paces every frame.
    PresentWait TakePresentWait();
    // GL draw calls of the last presented frame (text and shapes included, the editor's own excluded).
    uint32_t DrawCallsLastFrame() const { return drawCallsLastFrame; }
    bool IsReady() const { return device.context != nullptr; }
    // The window's drawable size in pixels; (0, 0) without a window.
    Vec2 ClientSize() const;
    // The back buffer as drawn so far, top row first, RGBA; tests call it before Present.
    bool ReadBackBuffer(std::vector<uint8_t>& pixels, int& width, int& height);

    fragBuffer motionConstants;
    cbPerObject objectConstants;
    // The device, its context and its swap chain in one: the window (set by GraphicsSystem from the window
    // system, or by a test) and the GL context made on it. The editor's back ends draw through both.
    Platform::GpuDevice device;
    PixelShader plainPS = 0;    // untextured draws and debug shapes
    PixelShader texturedPS = 0; // the default; a draw may sample up to four textures
    PixelShader oneTexturePS = 0; // the textured program for draws of one texture (faster in software)
    PixelShader twoTexturesPS = 0; // of two
    PixelShader unclampedPS = 0;  // of one, with no flat or clamped quad either
    PixelShader texelsPS = 0;     // of those, where no quad adds colour or alpha to its texels
    // The textured builds of four, two and one units for batches of clamped tiles where no quad adds colour
    // or alpha: a software rasteriser interpolates only the inputs a build reads, and these read five fewer.
    PixelShader texturedTexelsPS = 0;
    PixelShader twoTexturesTexelsPS = 0;
    PixelShader oneTextureTexelsPS = 0;
    PixelShader motionPS = 0;   // textured draws with the wave distortion
    PixelShader flatColourPS = 0; // the plain program for batches whose meshes have one colour
    uint32_t inputLayout = 0;   // the vertex-array object of the vertex layout and the instance attributes
    uint32_t motionBuffer = 0;  // 16-byte uniform buffer, binding 1
    uint32_t objectBuffer = 0;  // 160-byte uniform buffer, binding 0
    uint32_t samplerState = 0;  // point, clamp; rasterizer and blend state are applied, not objects in GL
    Color clearColor{0.1f, 0.1f, 0.1f, 1.0f};
    bool verticalSync = false; // the driver accepted it: presenting waits for the display
    // Swaps frames shown without vertical sync; running only then, and where the window system allows it.
    Platform::GpuPresenter presenter;
    bool shaderMotion = true; // "Shader Motion": the water's wave runs; a saved setting
    std::unique_ptr<SpriteBatch> spriteBatch; // deleted once, here; its GPU side freed in ReleaseAll

    // Draw recorder for tests: off by default; each DrawMesh appends what it drew with.
    struct RecordedDraw
    {
        PixelShader shader;
        int topology;
        uint32_t count;
        cbPerObject constants;
    };
    bool recordDraws = false;
    std::vector<RecordedDraw> recordedDraws;

private:
    // Of the textured program. More would let more draws share one, but a software rasteriser samples
    // every unit on every pixel: four halves the Meadow's cost against eight, for one more draw.
    static constexpr int textureUnits = 4;
    // A run of queued draws that one instanced GL draw sends; about 120 bytes.
    struct PendingBatch
    {
        PixelShader shader;     // the GL program: small flat draws go through the textured one
        uint32_t textures[textureUnits]; // on units 0 up; an instance names its unit
        int textureCount;
        uint32_t buffer;
        uint32_t count;
        int topology;
        float timer;
        Matrix4 view;
        uint32_t firstInstance;
        uint32_t instanceCount;
        bool unclamped; // no flat quad and no clamped tile among its instances
        bool opaque;    // every pixel it draws has alpha 1 (opaque textures, or flat colours of alpha 1)
        bool untinted;  // textured quads only, none adding colour or alpha to its texels
        bool alphaOnly; // flat quads of alpha 0 at most: they leave the colour as it is and set alpha to 0
        bool oneColour; // plain draws whose colour is the same over each quad (a mesh of one colour)
    };
    // What BeginFrame leaves to the first draw: waits for the last frame's swap, sets the state, clears.
    void OpenFrame();
    // Runs a step of presenting, adding what it took to presentWait.
    template <typename Step>
    void TimePresenting(Step step);
    void Queue(const Platform::GpuInstance& instance, const Matrix4& view, float timer, uint32_t buffer,
               uint32_t count);
    void Record(const Platform::GpuInstance& instance, uint32_t count);

    int topology = TopologyTriangleList;
    PixelShader boundShader = 0; // bound when a batch goes out; the program GL has may be another's
    uint32_t drawCallsLastFrame = 0;
    bool presentPending = false; // submitted by Present, not yet swapped
    PresentWait presentWait;     // since the last TakePresentWait
    int64_t presentDelayed = 0;  // of that, nanoseconds the thread waited for a core while ready to run
    bool opening = false;        // BeginFrame ran; the target is set up and cleared at the first draw
    Color openingClear;          // the clear colour as BeginFrame found it
    cbPerObject submittedConstants; // as of the last UpdateConstantBuffers
    float submittedTimer = 0.0f;
    // Kept between frames so queuing does not allocate once they have grown.
    std::vector<Platform::GpuInstance> pendingInstances;
    std::vector<PendingBatch> pendingBatches;
    uint32_t streamBuffer = 0; // the instances, written at rising offsets, from the start when full
    size_t streamCapacity = 0;
    size_t streamOffset = 0;
    Matrix4 uploadedView;      // what the object buffer holds, so it is written only when the camera moves
    float uploadedTimer = 0.0f;
    bool uploaded = false;
};
}
