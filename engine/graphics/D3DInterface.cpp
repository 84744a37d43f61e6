#include "engine/graphics/D3DInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <exception>

#include "engine/FrameTimer.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/graphics/GraphicsSystem.h"
#include "platform/Scheduling.h"
#include "platform/TextureLoader.h"

namespace R37
{
namespace
{
constexpr float degreesToRadians = 0.017453292f;
constexpr float textUnitsPerWorldUnit = 50.0f;
constexpr uint32_t objectBinding = 0;
constexpr uint32_t motionBinding = 1;
constexpr size_t firstStreamInstances = 4096;
constexpr uint32_t submittedPart = 1024; // instances a draw at most; each part is submitted at once
constexpr float unclamped = 1.0e30f;

// The shared vertex shader. row_major: the block holds the stored rows, and M * v dots each row with v.
// The per-draw values come as instance attributes; the transform arrives by columns, so T * v is the
// same product the per-draw constant gave. The unit and the clamp rectangle are the same at every vertex
// of a quad, so they reach each pixel unchanged without "flat", which would cost a software rasteriser
// its fast path for rectangles (about twice the frame time for many small quads).
const char* const vertexShaderSource = R"(#version 330 core
layout(std140, row_major) uniform cbPerObject
{
    mat4 worldViewProjection;
};
layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec4 inColor;
layout(location = 2) in vec2 inTex;
layout(location = 3) in mat4 transform;
layout(location = 7) in vec4 tintColor;
layout(location = 8) in vec4 texOffsetAlpha;
layout(location = 9) in vec4 uvClamp;
out vec4 vColor;
out vec2 vTex;
out float vAlpha;
out vec4 vUvClamp;
out float vUnit;
#ifdef FLAT_COLOUR
flat out vec4 vFlatColor;
flat out float vFlatAlpha;
#endif
void main()
{
    vec4 q = transform * vec4(inPosition, 0.0, 1.0);
    gl_Position = worldViewProjection * q;
    // Both colours weighted by their own alpha, then added, all four channels.
    vColor = inColor * inColor.a + tintColor * tintColor.a;
    vTex = inTex + texOffsetAlpha.xy;
    vAlpha = texOffsetAlpha.z;
    vUvClamp = uvClamp;
    vUnit = texOffsetAlpha.w;
#ifdef FLAT_COLOUR
    vFlatColor = vColor;
    vFlatAlpha = vAlpha;
#endif
}
)";

const char* const plainShaderSource = R"(#version 330 core
in vec4 vColor;
in vec2 vTex;
in float vAlpha;
layout(location = 0) out vec4 fragColor;
void main()
{
    fragColor = vec4(vColor.rgb, vColor.a * vAlpha);
}
)";

// The plain program for batches whose meshes have one colour: colour and alpha arrive flat, where the plain
// program has a software rasteriser interpolate them at each pixel. Interpolating one finite value gives
// that value and the product is the plain program's, so the pixels are the same.
const char* const flatColourShaderSource = R"(#version 330 core
flat in vec4 vFlatColor;
flat in float vFlatAlpha;
layout(location = 0) out vec4 fragColor;
void main()
{
    fragColor = vec4(vFlatColor.rgb, vFlatColor.a * vFlatAlpha);
}
)";

// The tint is added, not multiplied; the colour's alpha is not used. Tiles clamp their coordinates to
// the centres of their frame's edge texels, so rounding never reads a neighbouring frame; other draws
// clamp to an unbounded rectangle, which changes nothing. One draw may sample up to four textures, one
// an instance; unit -1 is the plain shader's flat colour, so small flat quads share a draw with textured
// ones (the unit arrives as a float: rounded, not compared).
// Built for 1, 2 and 4 units: a software rasteriser takes every texture of the choice on each pixel,
// so a draw goes through the build with the fewest units it needs, and one that also has no flat or
// clamped quad through a build without either test; one where no quad adds colour or alpha (so none is
// flat) goes through a build without the colour sums, which reads neither colour nor alpha.
const char* const texturedShaderSource = R"(#version 330 core
#ifndef UNITS
#define UNITS 4
#endif
uniform sampler2D ObjTexture;
uniform sampler2D ObjTexture1;
uniform sampler2D ObjTexture2;
uniform sampler2D ObjTexture3;
in vec4 vColor;
in vec2 vTex;
in float vAlpha;
in vec4 vUvClamp;
in float vUnit;
layout(location = 0) out vec4 fragColor;
vec4 Sample(int unit, vec2 uv)
{
#if UNITS > 1
    if (unit == 1) return texture(ObjTexture1, uv);
#endif
#if UNITS > 2
    if (unit == 2) return texture(ObjTexture2, uv);
    if (unit == 3) return texture(ObjTexture3, uv);
#endif
    return texture(ObjTexture, uv);
}
void main()
{
#ifdef UNCLAMPED
    vec4 s = texture(ObjTexture, vTex);
#else
    int unit = int(floor(vUnit + 0.5));
#ifndef TEXELS
    if (unit < 0)
    {
        fragColor = vec4(vColor.rgb, vColor.a * vAlpha);
        return;
    }
#endif
    vec4 s = Sample(unit, clamp(vTex, vUvClamp.xy, vUvClamp.zw));
#endif
#ifdef TEXELS
    fragColor = s; // no colour to add and alpha 1: the sum and the product would give the texel
#else
    fragColor = vec4(s.rgb + vColor.rgb, s.a * vAlpha);
#endif
}
)";

const char* const motionShaderSource = R"(#version 330 core
layout(std140) uniform fragBuffer
{
    float timer;
    float fragPad0;
    float fragPad1;
    float fragPad2;
};
uniform sampler2D ObjTexture;
in vec4 vColor;
in vec2 vTex;
in float vAlpha;
layout(location = 0) out vec4 fragColor;
void main()
{
    float w = 0.9090909 * vTex.x + 0.002 * gl_FragCoord.x + timer + 0.9090909 * vTex.y;
    vec4 s = texture(ObjTexture, vTex + vec2(0.1 * cos(w)));
    fragColor = vec4(s.rgb + vColor.rgb, s.a * vAlpha);
}
)";

// Whether a quad drawn with these values covers a sixteenth of the view or more, its mesh taken as one
// unit square (a flat sprite's is): clip space spans an area of 4.
bool CoversMuchOfView(const Platform::GpuInstance& instance, const Matrix4& view)
{
    const float* t = instance.transform;
    const float world = t[0] * t[5] - t[1] * t[4];
    const float clip = view.m[0][0] * view.m[1][1] - view.m[0][1] * view.m[1][0];
    return std::fabs(world * clip) >= 4.0f / 16.0f;
}

// Whether every pixel of a quad has alpha 1, so that blending it gives its own colour. A textured quad's
// alpha is the texel's times its alpha; a flat one's is (vertex alpha squared plus tint alpha squared)
// times its alpha, taken with a margin for the GPU's rounding.
bool DrawsOpaque(const Platform::GpuInstance& instance, bool flat, uint32_t buffer, uint32_t texture)
{
    if (!flat)
        return instance.alpha >= 1.0f && Platform::IsGpuTextureOpaque(texture);
    const float weight = Platform::GpuVertexColoursOf(buffer).alphaFloor + instance.tint[3] * instance.tint[3];
    return weight * instance.alpha >= 1.001f;
}

// Whether every colour value of a flat quad (mesh, tint and alpha) is finite and within 1e18: then no
// product or sum of the shaders overflows, and the shortcuts below give the same bits.
bool WithinBound(const Platform::GpuInstance& instance, const Platform::GpuVertexColours& colours)
{
    constexpr float bound = 1.0e18f;
    bool tame = colours.largest <= bound && std::fabs(instance.alpha) <= bound;
    for (float component : instance.tint)
        tame = tame && std::fabs(component) <= bound;
    return tame;
}

// Whether a flat quad's alpha is 0 or less at every pixel: blended, it leaves the colour under it exactly as
// it was and replaces the alpha with 0. A draw that writes only alpha, without blending, gives the same bits
// and need not blend.
bool WritesOnlyAlpha(const Platform::GpuInstance& instance, const Platform::GpuVertexColours& colours)
{
    return WithinBound(instance, colours) && instance.alpha <= 0.0f;
}

// Whether a flat quad's colour can be taken from one vertex: its mesh has one colour, and interpolating one
// finite value gives that value.
bool HasOneColour(const Platform::GpuInstance& instance, const Platform::GpuVertexColours& colours)
{
    return colours.oneColour && WithinBound(instance, colours);
}

// Whether a textured quad shows its texels as they are: no colour added by its tint (the mesh's is
// checked once a batch) and alpha exactly 1.
bool AddsNothing(const Platform::GpuInstance& instance)
{
    const float* t = instance.tint;
    return instance.alpha == 1.0f && t[0] * t[3] == 0.0f && t[1] * t[3] == 0.0f && t[2] * t[3] == 0.0f;
}

bool IsUnclamped(const Platform::GpuInstance& instance)
{
    return instance.uvClamp[0] <= -unclamped && instance.uvClamp[1] <= -unclamped &&
           instance.uvClamp[2] >= unclamped && instance.uvClamp[3] >= unclamped;
}

Platform::GpuPrimitive ToPrimitive(int topology)
{
    switch (topology)
    {
    case TopologyPointList: return Platform::GpuPrimitive::Points;
    case TopologyLineList: return Platform::GpuPrimitive::Lines;
    case TopologyLineStrip: return Platform::GpuPrimitive::LineStrip;
    case TopologyTriangleStrip: return Platform::GpuPrimitive::TriangleStrip;
    default: return Platform::GpuPrimitive::Triangles;
    }
}

Camera* FindCamera(EngineBaseClass* owner)
{
    auto* graphics = dynamic_cast<GraphicsSystem*>(owner);
    return graphics ? &graphics->camera : nullptr;
}
}

D3DInterface::D3DInterface() : EngineBaseClass("D3DInterface")
{
    objectConstants.tintColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
}

D3DInterface::~D3DInterface() = default;

void D3DInterface::Read(Stream& stream)
{
    stream.Read("Shader Motion", shaderMotion);
}

void D3DInterface::Initialize()
{
    if (InitializeD3D() != 0)
    {
        Trace(3) << "[D3DInterface] Intialization of D3D failed.\n";
        ReleaseAll();
        std::abort();
    }
    if (InitializeShaders() != 0)
    {
        Trace(3) << "[D3DInterface] Intialization of D3D shaders failed.\n";
        ReleaseAll();
        std::abort();
    }
    spriteBatch = std::make_unique<SpriteBatch>();
    Trace(1) << "[D3DInterface] Intialization of D3D was sucessfully.\n";
}

void D3DInterface::Update(float dt)
{
    // Frozen, not reset, while off: switching back on resumes the same wave.
    if (shaderMotion)
        motionConstants.timer += dt;
}

void D3DInterface::Exit()
{
    ReleaseAll();
}

int D3DInterface::InitializeD3D()
{
    std::string error;
    if (!Platform::CreateGpuContext(device, error))
    {
        Trace(3) << "[D3DInterface] Intialization of D3D device failed.\n";
        Trace(3) << "[D3DInterface] " << error << "\n";
        return 1;
    }
    verticalSync = Platform::SetGpuSwapInterval(1);
    if (!verticalSync)
    {
        Trace(2) << "[D3DInterface] Vertical sync refused by the driver.\n";
        presenter.Start(device);
    }
    if (CreateRenderTarget() != 0)
    {
        Trace(3) << "[D3DInterface] Intialization of D3D render target failed.\n";
        return 1;
    }
    Platform::ApplyGpuRasterizerState();
    Platform::ApplyGpuBlendState();

    objectBuffer = Platform::CreateGpuUniformBuffer(sizeof(cbPerObject));
    objectConstants.transform = Matrix4::Zero();
    objectConstants.tintColor = Color{};
    objectConstants.texOffset = Vec2{};
    objectConstants.alpha = 1.0f;
    objectConstants.worldViewProjection = Matrix4::Identity();
    motionBuffer = Platform::CreateGpuUniformBuffer(sizeof(fragBuffer));
    motionConstants = fragBuffer{};
    if (!objectBuffer || !motionBuffer)
    {
        Trace(3) << "[D3DInterface] Intialization of D3D constant buffer failed.\n";
        return 1;
    }

    samplerState = Platform::CreateGpuPointSampler();
    if (!samplerState)
    {
        Trace(3) << "[D3DInterface] Intialization of D3D sampler failed.\n";
        return 1;
    }
    Platform::BindGpuSampler(samplerState, 0);
    SetViewport();

    if (Camera* camera = FindCamera(owner))
    {
        camera->windowSize = ClientSize();
        objectConstants.worldViewProjection =
            camera->BuildViewProjection(camera->position, camera->rotation * degreesToRadians);
    }
    return 0;
}

int D3DInterface::InitializeShaders()
{
    struct Build
    {
        PixelShader* target;
        const char* source;
        const char* name;
        const char* vertexSource = vertexShaderSource;
    };
    // The same source with its variant's names defined right after its version line.
    const auto variant = [](const char* defines, const char* base = texturedShaderSource) {
        std::string source = base;
        source.insert(source.find('\n') + 1, defines);
        return source;
    };
    const std::string flatColourVertexSource = variant("#define FLAT_COLOUR\n", vertexShaderSource);
    const std::string oneTextureSource = variant("#define UNITS 1\n");
    const std::string twoTexturesSource = variant("#define UNITS 2\n");
    const std::string unclampedSource = variant("#define UNITS 1\n#define UNCLAMPED\n");
    const std::string texelsSource = variant("#define UNITS 1\n#define UNCLAMPED\n#define TEXELS\n");
    const std::string texturedTexelsSource = variant("#define TEXELS\n");
    const std::string twoTexturesTexelsSource = variant("#define UNITS 2\n#define TEXELS\n");
    const std::string oneTextureTexelsSource = variant("#define UNITS 1\n#define TEXELS\n");
    const Build builds[] = {{&plainPS, plainShaderSource, "plain"},
                            {&texturedPS, texturedShaderSource, "textured"},
                            {&oneTexturePS, oneTextureSource.c_str(), "textured"},
                            {&twoTexturesPS, twoTexturesSource.c_str(), "textured"},
                            {&unclampedPS, unclampedSource.c_str(), "textured"},
                            {&texelsPS, texelsSource.c_str(), "textured"},
                            {&texturedTexelsPS, texturedTexelsSource.c_str(), "textured"},
                            {&twoTexturesTexelsPS, twoTexturesTexelsSource.c_str(), "textured"},
                            {&oneTextureTexelsPS, oneTextureTexelsSource.c_str(), "textured"},
                            {&motionPS, motionShaderSource, "motion"},
                            {&flatColourPS, flatColourShaderSource, "plain", flatColourVertexSource.c_str()}};
    for (const Build& build : builds)
    {
        std::string log;
        *build.target = Platform::CreateGpuProgram(build.vertexSource, build.source, log);
        if (!*build.target)
        {
            Trace(3) << "[D3DInterface] Shader \"" << build.name << "\" failed: " << log << "\n";
            return 1;
        }
        Platform::BindGpuUniformBlock(*build.target, "cbPerObject", objectBinding);
        Platform::BindGpuUniformBlock(*build.target, "fragBuffer", motionBinding);
        Platform::BindGpuSamplerUnit(*build.target, "ObjTexture", 0);
        for (int unit = 1; unit < textureUnits; ++unit)
            Platform::BindGpuSamplerUnit(*build.target, ("ObjTexture" + std::to_string(unit)).c_str(), unit);
    }
    inputLayout = Platform::CreateGpuInstancedLayout();
    streamCapacity = firstStreamInstances * sizeof(Platform::GpuInstance);
    streamBuffer = Platform::CreateGpuStreamBuffer(streamCapacity);
    streamOffset = 0;
    if (!inputLayout || !streamBuffer)
        return 1;
    BindPixelShader(texturedPS);
    Platform::BindGpuSampler(samplerState, 0);
    return 0;
}

int D3DInterface::CreateRenderTarget()
{
    // The window's own back buffer: nothing to create, and it follows the window's size.
    if (device.context)
        Platform::BindGpuDefaultTarget();
    return 0;
}

void D3DInterface::SetViewport()
{
    if (!device.context)
        return;
    Vec2 size = ClientSize();
    Platform::SetGpuViewport(static_cast<int>(size.x), static_cast<int>(size.y));
}

void D3DInterface::ReleaseAll()
{
    // Every GPU object goes while the context exists; the context goes last.
    // The presenter's context shares the objects below and binds the window: it goes first.
    presenter.Stop();
    spriteBatch.reset();
    presentPending = false;
    opening = false;
    pendingBatches.clear();
    pendingInstances.clear();
    uploaded = false;
    Platform::DeleteGpuBuffer(streamBuffer);
    streamCapacity = 0;
    Platform::DeleteGpuSampler(samplerState);
    Platform::DeleteGpuBuffer(objectBuffer);
    Platform::DeleteGpuBuffer(motionBuffer);
    Platform::DeleteGpuVertexLayout(inputLayout);
    Platform::DeleteGpuProgram(motionPS);
    Platform::DeleteGpuProgram(unclampedPS);
    Platform::DeleteGpuProgram(texelsPS);
    Platform::DeleteGpuProgram(texturedTexelsPS);
    Platform::DeleteGpuProgram(twoTexturesTexelsPS);
    Platform::DeleteGpuProgram(oneTextureTexelsPS);
    Platform::DeleteGpuProgram(oneTexturePS);
    Platform::DeleteGpuProgram(twoTexturesPS);
    Platform::DeleteGpuProgram(texturedPS);
    Platform::DeleteGpuProgram(plainPS);
    Platform::DeleteGpuProgram(flatColourPS);
    boundShader = 0;
    Platform::DestroyGpuContext(device);
}

MeshBuffer* D3DInterface::CreateMesh(const Vertex* vertices, uint32_t count)
{
    uint32_t buffer = device.context ? Platform::CreateGpuVertexBuffer(vertices, count) : 0;
    if (!buffer)
    {
        Trace(2) << "[D3DInterface] Failed to create mesh.\n";
        return nullptr;
    }
    return new MeshBuffer(buffer, count);
}

Texture* D3DInterface::LoadTexture(const std::string& path)
{
    Platform::LoadedTexture loaded;
    if (device.context)
        loaded = Platform::LoadTextureFromFile(path);
    if (!loaded.texture)
    {
        Trace(2) << "[D3DInterface] Failed to load texture at path \"" << path << "\".\n";
        return nullptr;
    }
    return new Texture(loaded.texture, loaded.width, loaded.height);
}

void D3DInterface::ReleaseTexture(uint32_t& texture)
{
    // The queue holds texture names, not textures: a name deleted before its draw goes out would be drawn
    // as nothing, or as whatever texture takes the name next.
    for (const PendingBatch& batch : pendingBatches)
    {
        const uint32_t* end = batch.textures + batch.textureCount;
        if (std::find(batch.textures, end, texture) != end)
        {
            Flush();
            break;
        }
    }
    Platform::DeleteGpuTexture(texture);
}

SpriteFont* D3DInterface::LoadFont(const std::string& path)
{
    try
    {
        if (device.context)
            return new SpriteFont(path);
    }
    catch (const std::exception&)
    {
        // A missing, cut or lying file; the font is refused whole.
    }
    Trace(2) << "[D3DInterface] Failed to load font at path \"" << path << "\".\n";
    return nullptr;
}

void D3DInterface::BeginFrame()
{
    if (!device.context)
        return;
    Flush();
    BindPixelShader(texturedPS);
    openingClear = clearColor;
    opening = true;

    Camera* camera = FindCamera(owner);
    if (!spriteBatch || !camera)
        return;
    // Text units: 50 to the world unit, y down, scaled and turned with the camera.
    const Vec2 client = ClientSize();
    const Vec2 window = camera->windowSize;
    const float k = camera->zoom * camera->UnitScale() / textUnitsPerWorldUnit;
    const Matrix4 t = Matrix4::Translation(-textUnitsPerWorldUnit * camera->position.x * client.x / window.x,
                                           textUnitsPerWorldUnit * camera->position.y * client.y / window.y, 0.0f) *
                      Matrix4::Scaling(k, k, 1.0f) * Matrix4::RotationZ(-camera->rotation * degreesToRadians) *
                      Matrix4::Translation(client.x / 2.0f, client.y / 2.0f, 1.0f);
    const Platform::SpriteTransform transform{t.m[0][0], t.m[0][1], t.m[1][0], t.m[1][1], t.m[3][0], t.m[3][1]};
    spriteBatch->Begin(samplerState, transform, static_cast<int>(client.x), static_cast<int>(client.y));
}

template <typename Step>
void D3DInterface::TimePresenting(Step step)
{
    if (!verticalSync)
    {
        step();
        return;
    }
    // A switch off the core costs microseconds and comes often on a busy machine; only the time the thread
    // then waited for it is another program's. Where the system cannot tell that time, any switch counts.
    const int64_t delayed = Platform::ThreadRunDelay();
    const int64_t preemptions = delayed < 0 ? Platform::ThreadPreemptions() : 0;
    const int64_t start = FrameTimer::SteadyNanoseconds();
    step();
    presentWait.nanoseconds += FrameTimer::SteadyNanoseconds() - start;
    const int64_t delayedNow = delayed < 0 ? -1 : Platform::ThreadRunDelay();
    if (delayedNow >= 0)
        presentDelayed += delayedNow - delayed;
    else
        presentWait.preempted = presentWait.preempted || Platform::ThreadPreemptions() != preemptions;
    presentWait.preempted = presentWait.preempted || presentDelayed > PresentWait::noticeableDelay;
}

void D3DInterface::OpenFrame()
{
    opening = false;
    CompletePresent();
    // Drivers that queue the swap wait here, for the back buffer, rather than in it.
    TimePresenting([this] {
        // Everything is set again each frame: the sprite batch and the editor's back end change state.
        Platform::BindGpuSampler(samplerState, 0);
        Platform::ApplyGpuRasterizerState();
        Platform::ApplyGpuBlendState();
        Platform::BindGpuSampler(samplerState, 0);
        Platform::ClearGpuTarget(openingClear.r, openingClear.g, openingClear.b, openingClear.a);
        Platform::BindGpuVertexLayout(inputLayout);
        Platform::BindGpuDefaultTarget();
        SetViewport();
    });
}

void D3DInterface::UpdateConstantBuffers()
{
    // The GPU side is written when the queue goes out; the draw that follows takes these values.
    submittedConstants = objectConstants;
    submittedTimer = motionConstants.timer;
}

void D3DInterface::DrawMesh(uint32_t buffer, uint32_t count)
{
    if (recordDraws)
        recordedDraws.push_back(RecordedDraw{boundShader, topology, count, objectConstants});
    if (!device.context || !buffer)
        return;
    Queue(InstanceOf(submittedConstants), submittedConstants.worldViewProjection, submittedTimer, buffer, count);
}

void D3DInterface::DrawWithConstants(const MeshBuffer& buffer, int newTopology)
{
    UpdateConstantBuffers();
    topology = newTopology;
    DrawMesh(buffer.buffer, buffer.count);
}

void D3DInterface::DrawPrepared(const Platform::GpuInstance& instance, uint32_t buffer, uint32_t count,
                                int newTopology)
{
    topology = newTopology;
    if (recordDraws)
        Record(instance, count);
    if (!device.context || !buffer)
        return;
    Queue(instance, objectConstants.worldViewProjection, motionConstants.timer, buffer, count);
}

Platform::GpuInstance D3DInterface::InstanceOf(const cbPerObject& constants)
{
    Platform::GpuInstance instance;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            instance.transform[column * 4 + row] = constants.transform.m[row][column];
    instance.tint[0] = constants.tintColor.r;
    instance.tint[1] = constants.tintColor.g;
    instance.tint[2] = constants.tintColor.b;
    instance.tint[3] = constants.tintColor.a;
    instance.texOffset[0] = constants.texOffset.x;
    instance.texOffset[1] = constants.texOffset.y;
    instance.alpha = constants.alpha;
    instance.textureUnit = 0.0f;
    instance.uvClamp[0] = -unclamped;
    instance.uvClamp[1] = -unclamped;
    instance.uvClamp[2] = unclamped;
    instance.uvClamp[3] = unclamped;
    return instance;
}

void D3DInterface::Record(const Platform::GpuInstance& instance, uint32_t count)
{
    cbPerObject constants = objectConstants;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            constants.transform.m[row][column] = instance.transform[column * 4 + row];
    constants.tintColor = Color{instance.tint[0], instance.tint[1], instance.tint[2], instance.tint[3]};
    constants.texOffset = Vec2{instance.texOffset[0], instance.texOffset[1]};
    constants.alpha = instance.alpha;
    recordedDraws.push_back(RecordedDraw{boundShader, topology, count, constants});
}

void D3DInterface::Queue(const Platform::GpuInstance& instance, const Matrix4& view, float timer, uint32_t buffer,
                         uint32_t count)
{
    // Small flat quads go through the textured program as unit -1 (the same arithmetic as the plain
    // one), so they share draws with textured ones; a large one goes through the plain program in its own
    // draw, since in a textured draw each of its pixels pays for every texture; if its alpha is 0 it writes
    // only alpha, unblended (the weather's tint in fair weather). The motion program samples unit 0 only.
    const bool flat = boundShader == plainPS;
    const Platform::GpuVertexColours colours =
        flat ? Platform::GpuVertexColoursOf(buffer) : Platform::GpuVertexColours{};
    const bool large = flat && CoversMuchOfView(instance, view);
    const bool alphaOnly = large && WritesOnlyAlpha(instance, colours);
    const PixelShader program = flat && !large ? texturedPS : boundShader;
    const int units = program == texturedPS ? textureUnits : program == plainPS ? 0 : 1;
    const uint32_t texture = flat ? 0 : Platform::BoundGpuTexture();
    if (!pendingBatches.empty())
    {
        PendingBatch& last = pendingBatches.back();
        if (last.shader == program && last.alphaOnly == alphaOnly && last.buffer == buffer && last.count == count &&
            last.topology == topology && last.timer == timer && std::memcmp(&last.view, &view, sizeof view) == 0)
        {
            int unit = flat ? -1 : 0;
            if (!flat)
            {
                while (unit < last.textureCount && last.textures[unit] != texture)
                    ++unit;
                if (unit == last.textureCount && unit < units)
                    last.textures[last.textureCount++] = texture;
            }
            if (unit < units)
            {
                last.unclamped = last.unclamped && !flat && IsUnclamped(instance);
                last.opaque = last.opaque && DrawsOpaque(instance, flat, buffer, texture);
                last.untinted = last.untinted && !flat && AddsNothing(instance);
                last.oneColour = last.oneColour && flat && HasOneColour(instance, colours);
                pendingInstances.push_back(instance);
                pendingInstances.back().textureUnit = static_cast<float>(unit);
                ++last.instanceCount;
                return;
            }
        }
    }
    PendingBatch batch{program, {}, 0, buffer, count, topology, timer, view,
                       static_cast<uint32_t>(pendingInstances.size()), 1, !flat && IsUnclamped(instance),
                       DrawsOpaque(instance, flat, buffer, texture),
                       !flat && AddsNothing(instance) && Platform::GpuVertexColoursOf(buffer).uncoloured,
                       alphaOnly, flat && HasOneColour(instance, colours)};
    if (!flat)
        batch.textures[batch.textureCount++] = texture;
    pendingBatches.push_back(batch);
    pendingInstances.push_back(instance);
    pendingInstances.back().textureUnit = flat ? -1.0f : 0.0f;
}

void D3DInterface::Flush()
{
    // Nothing may draw into the back buffer while the last frame is still being copied out of it.
    if (opening && device.context)
        OpenFrame();
    else if (!pendingBatches.empty())
        CompletePresent();
    if (pendingBatches.empty())
        return;
    if (!device.context || !streamBuffer)
    {
        pendingBatches.clear();
        pendingInstances.clear();
        return;
    }
    const size_t bytes = pendingInstances.size() * sizeof(Platform::GpuInstance);
    if (streamOffset + bytes > streamCapacity)
    {
        // From the start again: the driver orders the write after the draws still reading there. Fresh
        // storage costs a software driver an allocation and page faults, so only when outgrown.
        if (bytes > streamCapacity)
        {
            streamCapacity = std::max(2 * streamCapacity, bytes);
            Platform::OrphanGpuStreamBuffer(streamBuffer, streamCapacity);
        }
        streamOffset = 0;
    }
    Platform::WriteGpuStreamBuffer(streamBuffer, streamOffset, pendingInstances.data(), bytes);

    // Others (the sprite batch, the editor) change program, texture and sampler: the first batch sets all.
    const uint32_t keptTexture = Platform::BoundGpuTexture();
    uint32_t bound[textureUnits] = {};
    bool known[textureUnits] = {};
    PixelShader program = 0;
    bool first = true;
    bool blending = true; // as every frame and the sprite batch set it
    bool colourWrites = true;
    for (int unit = 0; unit < textureUnits; ++unit)
        Platform::BindGpuSampler(samplerState, unit);
    for (const PendingBatch& batch : pendingBatches)
    {
        if (first || !uploaded || std::memcmp(&uploadedView, &batch.view, sizeof batch.view) != 0)
        {
            uploadedView = batch.view;
            Platform::UpdateGpuUniformBuffer(objectBuffer, &uploadedView, sizeof uploadedView, objectBinding);
        }
        if (first || !uploaded || uploadedTimer != batch.timer)
        {
            uploadedTimer = batch.timer;
            const fragBuffer motion{batch.timer, {0.0f, 0.0f, 0.0f}};
            Platform::UpdateGpuUniformBuffer(motionBuffer, &motion, sizeof motion, motionBinding);
        }
        uploaded = true;
        PixelShader batchProgram = batch.shader;
        if (batch.shader == texturedPS && batch.textureCount <= 1 && batch.unclamped)
            batchProgram = batch.untinted ? texelsPS : unclampedPS;
        else if (batch.shader == texturedPS && batch.textureCount <= 1)
            batchProgram = batch.untinted ? oneTextureTexelsPS : oneTexturePS;
        else if (batch.shader == texturedPS && batch.textureCount == 2)
            batchProgram = batch.untinted ? twoTexturesTexelsPS : twoTexturesPS;
        else if (batch.shader == texturedPS && batch.untinted)
            batchProgram = texturedTexelsPS;
        else if (batch.shader == plainPS && batch.oneColour)
            batchProgram = flatColourPS;
        if (first || batchProgram != program)
        {
            program = batchProgram;
            Platform::UseGpuProgram(program);
        }
        for (int unit = 0; unit < batch.textureCount; ++unit)
            if (!known[unit] || bound[unit] != batch.textures[unit])
            {
                bound[unit] = batch.textures[unit];
                known[unit] = true;
                Platform::BindGpuTexture(bound[unit], unit);
            }
        first = false;
        // Blending a pixel of alpha 1 changes nothing; skipping it spares reading the target. Nor does a quad
        // of alpha 0 need blending once it writes only alpha.
        if (blending != (!batch.opaque && !batch.alphaOnly))
        {
            blending = !blending;
            Platform::SetGpuBlending(blending);
        }
        if (colourWrites == batch.alphaOnly)
        {
            colourWrites = !batch.alphaOnly;
            Platform::SetGpuColourWrites(colourWrites);
        }
        // A long run goes out in parts, each submitted at once, so a software rasteriser fills one part
        // while the driver still prepares the next. Same order, same pixels.
        for (uint32_t done = 0; done < batch.instanceCount; done += submittedPart)
        {
            const uint32_t instances = std::min(submittedPart, batch.instanceCount - done);
            Platform::DrawGpuInstances(inputLayout, batch.buffer, ToPrimitive(batch.topology), batch.count,
                                       streamBuffer,
                                       streamOffset + (batch.firstInstance + done) * sizeof(Platform::GpuInstance),
                                       instances);
            if (done + instances < batch.instanceCount)
                Platform::SubmitGpuCommands();
        }
    }
    if (!blending)
        Platform::SetGpuBlending(true);
    if (!colourWrites)
        Platform::SetGpuColourWrites(true);
    streamOffset += bytes;
    // Later draws remember the texture their components bound, not the one the last batch used; unit 0
    // is left the active one, as the sprite batch and the editor expect.
    Platform::BindGpuTexture(keptTexture, 0);
    pendingBatches.clear();
    pendingInstances.clear();
}

void D3DInterface::DrawText(const SpriteFont* font, const std::string& text, Vec2 position, Color color,
                            float rotation, float scale)
{
    Camera* camera = FindCamera(owner);
    if (!font || !spriteBatch || !camera)
        return;
    const float angle = rotation * degreesToRadians;
    const Platform::Float2 size = font->MeasureString(text, true);
    const float halfX = size.x * 0.5f * scale;
    const float halfY = size.y * 0.5f * scale;
    const float rx = halfX * std::cos(angle) - halfY * std::sin(angle);
    const float ry = halfX * std::sin(angle) + halfY * std::cos(angle);
    const Vec2 client = ClientSize();
    const float anchorX = position.x * textUnitsPerWorldUnit * client.x / camera->windowSize.x;
    const float anchorY = -position.y * textUnitsPerWorldUnit * client.y / camera->windowSize.y;
    font->DrawString(spriteBatch.get(), text, Platform::Float2{anchorX - rx, anchorY - ry},
                     Platform::Float4{color.r, color.g, color.b, color.a}, angle, Platform::Float2{},
                     Platform::Float2{scale, scale});
}

void D3DInterface::SetTopology(int newTopology)
{
    topology = newTopology;
}

void D3DInterface::BindPixelShader(PixelShader shader)
{
    // Taken by the draws queued from now on; GL gets it when they go out.
    boundShader = shader;
}

void D3DInterface::EndSpriteBatch()
{
    Flush();
    if (spriteBatch)
        spriteBatch->End();
}

void D3DInterface::Present()
{
    CompletePresent(); // a frame presented twice without BeginFrame: the first is swapped first
    Flush();
    drawCallsLastFrame = Platform::TakeGpuDrawCallCount();
    if (verticalSync)
    {
        TimePresenting([this] { Platform::PresentGpuFrame(device); });
        return;
    }
    if (presenter.Running())
        presenter.Queue();
    else
        Platform::SubmitGpuCommands();
    presentPending = device.context != nullptr;
}

void D3DInterface::CompletePresent()
{
    if (!presentPending)
        return;
    presentPending = false;
    if (presenter.Running())
        presenter.Wait();
    else
        Platform::PresentGpuFrame(device);
}

PresentWait D3DInterface::TakePresentWait()
{
    const PresentWait taken = presentWait;
    presentWait = PresentWait{};
    presentDelayed = 0;
    return taken;
}

Vec2 D3DInterface::ClientSize() const
{
    int width = 0;
    int height = 0;
    Platform::GetGpuDrawableSize(device.window, width, height);
    return Vec2{static_cast<float>(width), static_cast<float>(height)};
}

bool D3DInterface::ReadBackBuffer(std::vector<uint8_t>& pixels, int& width, int& height)
{
    // Not while the presenter's thread still copies the last frame out of the same buffer.
    presenter.Wait();
    Flush();
    Vec2 size = ClientSize();
    width = static_cast<int>(size.x);
    height = static_cast<int>(size.y);
    return device.context && Platform::ReadGpuBackBuffer(width, height, pixels);
}
}
