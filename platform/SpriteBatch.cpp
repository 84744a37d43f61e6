/*
 * Queues textured quads as triangles computed on the CPU and draws them with one shader program
 * when the batch ends. The constructor builds the program and a vertex-array object that describes
 * the 32-byte vertex. Begin stores the sampler, transform and viewport and opens the batch. Draw
 * turns each sprite into six clip-space vertices and starts a new run whenever the texture
 * changes. End uploads every vertex in one call and issues one draw per run, and Release frees the
 * GL objects and closes the batch.
 */
#include "platform/SpriteBatch.h"

#include <cmath>
#include <string>

#include <epoxy/gl.h>

#include "platform/GpuDevice.h"

namespace R37::Platform
{
namespace
{
// Positions arrive already in clip space, so the vertex shader passes everything through
// unchanged.
const char* const batchVertexSource = R"(#version 330 core
layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec2 inTex;
layout(location = 2) in vec4 inColor;
out vec2 vTex;
out vec4 vColor;
void main()
{
    gl_Position = vec4(inPosition, 0.0, 1.0);
    vTex = inTex;
    vColor = inColor;
}
)";

const char* const batchFragmentSource = R"(#version 330 core
uniform sampler2D BatchTexture;
in vec2 vTex;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main()
{
    fragColor = texture(BatchTexture, vTex) * vColor;
}
)";
}

SpriteBatch::SpriteBatch()
{
    std::string log;
    program = CreateGpuProgram(batchVertexSource, batchFragmentSource, log);
    // Without a program no buffer or layout is made; End then skips drawing because program is 0.
    if (!program)
        return;
    // The texture always sits on unit 0, matching BindGpuSampler and BindGpuTexture with unit 0 in
    // End.
    BindGpuSamplerUnit(program, "BatchTexture", 0);
    glGenVertexArrays(1, &vertexLayout);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexLayout);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(BatchVertex));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    // Offsets 0, 8 and 16 are the byte positions of x, u and r in BatchVertex, and the stride is
    // its whole size.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
}

SpriteBatch::~SpriteBatch()
{
    Release();
}

void SpriteBatch::Release()
{
    DeleteGpuProgram(program);
    DeleteGpuBuffer(vertexBuffer);
    DeleteGpuVertexLayout(vertexLayout);
    vertices.clear();
    runs.clear();
    // Closing the batch makes later Draw calls do nothing until the next Begin.
    open = false;
}

void SpriteBatch::Begin(uint32_t samplerState, const SpriteTransform& batchTransform, int width, int height)
{
    sampler = samplerState;
    transform = batchTransform;
    viewportWidth = width;
    viewportHeight = height;
    vertices.clear();
    runs.clear();
    open = true;
}

void SpriteBatch::Draw(uint32_t texture, int textureWidth, int textureHeight, Float2 position,
                       const SpriteRect* source, Float4 color, float rotation, Float2 origin, Float2 scale)
{
    // A quad is dropped when no batch is open, or when a zero texture size or viewport would
    // divide by zero below.
    if (!open || !texture || textureWidth <= 0 || textureHeight <= 0 || viewportWidth <= 0 || viewportHeight <= 0)
        return;
    SpriteRect rect{0, 0, textureWidth, textureHeight};
    if (source)
        rect = *source;
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.bottom - rect.top);
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    // Texture coordinates are texel edges over the texture size: a source from 16 to 32 in a
    // 64-wide texture gives u from 0.25 to 0.5.
    const float u0 = static_cast<float>(rect.left) / static_cast<float>(textureWidth);
    const float v0 = static_cast<float>(rect.top) / static_cast<float>(textureHeight);
    const float u1 = static_cast<float>(rect.right) / static_cast<float>(textureWidth);
    const float v1 = static_cast<float>(rect.bottom) / static_cast<float>(textureHeight);

    auto corner = [&](float cx, float cy, float u, float v) {
        // Scale about the origin, turn, place; then the batch transform, then pixels to clip space.
        const float lx = (cx - origin.x) * scale.x;
        const float ly = (cy - origin.y) * scale.y;
        const float bx = position.x + lx * c - ly * s;
        const float by = position.y + lx * s + ly * c;
        const float px = bx * transform.m11 + by * transform.m21 + transform.dx;
        const float py = bx * transform.m12 + by * transform.m22 + transform.dy;
        // Pixel x from 0 to width maps to -1..1, and y is flipped because clip space points up:
        // with a height of 800, py 200 gives 0.5.
        return BatchVertex{2.0f * px / static_cast<float>(viewportWidth) - 1.0f,
                           1.0f - 2.0f * py / static_cast<float>(viewportHeight),
                           u, v, color.x, color.y, color.z, color.w};
    };
    const BatchVertex topLeft = corner(0.0f, 0.0f, u0, v0);
    const BatchVertex topRight = corner(width, 0.0f, u1, v0);
    const BatchVertex bottomLeft = corner(0.0f, height, u0, v1);
    const BatchVertex bottomRight = corner(width, height, u1, v1);

    // Consecutive quads with one texture extend a single run; textures A, B, A give three runs and
    // three draw calls.
    if (runs.empty() || runs.back().texture != texture)
        runs.push_back(Run{texture, static_cast<uint32_t>(vertices.size()), 0});
    // Two triangles per quad: top-left, top-right, bottom-left, then top-right, bottom-right,
    // bottom-left.
    vertices.insert(vertices.end(), {topLeft, topRight, bottomLeft, topRight, bottomRight, bottomLeft});
    runs.back().vertexCount += 6;
}

void SpriteBatch::End()
{
    if (!open)
        return;
    // The batch closes even when there is nothing to draw.
    open = false;
    if (!program || vertices.empty())
        return;
    UseGpuProgram(program);
    ApplyGpuRasterizerState();
    ApplyGpuBlendState();
    BindGpuSampler(sampler, 0);
    glBindVertexArray(vertexLayout);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(BatchVertex));
    // Orphan the previous frame's storage so the driver need not wait for it.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    // One upload, then draws by first vertex, keeps quads in submission order across texture
    // changes.
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
    for (const Run& run : runs)
    {
        BindGpuTexture(run.texture, 0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.firstVertex), static_cast<GLsizei>(run.vertexCount));
        CountGpuDrawCall();
    }
    // Clearing keeps the vectors' capacity for the next frame.
    vertices.clear();
    runs.clear();
}
}
