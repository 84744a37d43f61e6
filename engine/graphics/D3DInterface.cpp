#include "engine/graphics/D3DInterface.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/graphics/GraphicsSystem.h"
#include "platform/TextureLoader.h"

namespace R37
{
namespace
{
constexpr float degreesToRadians = 0.017453292f;
constexpr float textUnitsPerWorldUnit = 50.0f;
constexpr uint32_t objectBinding = 0;
constexpr uint32_t motionBinding = 1;

// The shared vertex shader. row_major: the block holds the stored rows, and M * v dots each row with v.
const char* const vertexShaderSource = R"(#version 330 core
layout(std140, row_major) uniform cbPerObject
{
    mat4 worldViewProjection;
    mat4 transform;
    vec4 tintColor;
    vec2 texOffset;
    float alpha;
    float objPadding;
};
layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec4 inColor;
layout(location = 2) in vec2 inTex;
out vec4 vColor;
out vec2 vTex;
out float vAlpha;
void main()
{
    vec4 q = transform * vec4(inPosition, 0.0, 1.0);
    gl_Position = worldViewProjection * q;
    // Both colours weighted by their own alpha, then added, all four channels.
    vColor = inColor * inColor.a + tintColor * tintColor.a;
    vTex = inTex + texOffset;
    vAlpha = alpha;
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

// The tint is added, not multiplied; the colour's alpha is not used.
const char* const texturedShaderSource = R"(#version 330 core
uniform sampler2D ObjTexture;
in vec4 vColor;
in vec2 vTex;
in float vAlpha;
layout(location = 0) out vec4 fragColor;
void main()
{
    vec4 s = texture(ObjTexture, vTex);
    fragColor = vec4(s.rgb + vColor.rgb, s.a * vAlpha);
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
        Trace(2) << "[D3DInterface] Vertical sync refused by the driver.\n";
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
    };
    const Build builds[] = {{&plainPS, plainShaderSource, "plain"},
                            {&texturedPS, texturedShaderSource, "textured"},
                            {&motionPS, motionShaderSource, "motion"}};
    for (const Build& build : builds)
    {
        std::string log;
        *build.target = Platform::CreateGpuProgram(vertexShaderSource, build.source, log);
        if (!*build.target)
        {
            Trace(3) << "[D3DInterface] Shader \"" << build.name << "\" failed: " << log << "\n";
            return 1;
        }
        Platform::BindGpuUniformBlock(*build.target, "cbPerObject", objectBinding);
        Platform::BindGpuUniformBlock(*build.target, "fragBuffer", motionBinding);
        Platform::BindGpuSamplerUnit(*build.target, "ObjTexture", 0);
    }
    inputLayout = Platform::CreateGpuVertexLayout();
    if (!inputLayout)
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
    spriteBatch.reset();
    Platform::DeleteGpuSampler(samplerState);
    Platform::DeleteGpuBuffer(objectBuffer);
    Platform::DeleteGpuBuffer(motionBuffer);
    Platform::DeleteGpuVertexLayout(inputLayout);
    Platform::DeleteGpuProgram(motionPS);
    Platform::DeleteGpuProgram(texturedPS);
    Platform::DeleteGpuProgram(plainPS);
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
    // Everything is set again each frame: the sprite batch and the editor's back end change state.
    BindPixelShader(texturedPS);
    Platform::BindGpuSampler(samplerState, 0);
    Platform::ApplyGpuRasterizerState();
    Platform::ApplyGpuBlendState();
    Platform::BindGpuSampler(samplerState, 0);
    Platform::ClearGpuTarget(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    Platform::BindGpuVertexLayout(inputLayout);
    Platform::BindGpuDefaultTarget();
    SetViewport();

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

void D3DInterface::UpdateConstantBuffers()
{
    if (!device.context)
        return;
    Platform::UpdateGpuUniformBuffer(objectBuffer, &objectConstants, sizeof objectConstants, objectBinding);
    Platform::UpdateGpuUniformBuffer(motionBuffer, &motionConstants, sizeof motionConstants, motionBinding);
}

void D3DInterface::DrawMesh(uint32_t buffer, uint32_t count)
{
    if (recordDraws)
        recordedDraws.push_back(RecordedDraw{boundShader, topology, count, objectConstants});
    if (!device.context || !buffer)
        return;
    Platform::DrawGpuVertices(inputLayout, buffer, ToPrimitive(topology), count);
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
    boundShader = shader;
    if (device.context)
        Platform::UseGpuProgram(shader);
}

void D3DInterface::EndSpriteBatch()
{
    if (spriteBatch)
        spriteBatch->End();
}

void D3DInterface::Present()
{
    drawCallsLastFrame = Platform::TakeGpuDrawCallCount();
    Platform::PresentGpuFrame(device);
}

Vec2 D3DInterface::ClientSize() const
{
    int width = 0;
    int height = 0;
    Platform::GetGpuDrawableSize(device.window, width, height);
    return Vec2{static_cast<float>(width), static_cast<float>(height)};
}

bool D3DInterface::ReadBackBuffer(std::vector<uint8_t>& pixels, int& width, int& height) const
{
    Vec2 size = ClientSize();
    width = static_cast<int>(size.x);
    height = static_cast<int>(size.y);
    return device.context && Platform::ReadGpuBackBuffer(width, height, pixels);
}
}
