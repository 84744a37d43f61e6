/*
 * Wraps OpenGL 3.3 core in an SDL2 window: it creates and destroys the context, compiles programs,
 * creates buffers, textures and samplers, sets fixed pipeline state, draws, clears, presents and
 * reads the back buffer. The expected order is SetGpuWindowAttributes before the window exists,
 * then CreateGpuContext, then every other call on the thread holding that context. Besides GL
 * itself it keeps process-wide tables keyed by GL name (which textures are fully opaque, what each
 * static vertex buffer's colours look like), the texture last bound to unit 0 and a draw-call
 * counter. DestroyGpuContext empties both tables. The delete functions always zero the caller's
 * handle, but call the driver only while a context is current.
 */
#include "platform/GpuDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <epoxy/gl.h>

#include <SDL.h>

namespace R37::Platform
{
namespace
{
// Textures of this context known to have no texel below full alpha, by GL name. Never destroyed:
// textures may be freed during exit.
std::unordered_set<uint32_t>& OpaqueTextures()
{
    // Allocated on the heap and never freed, so the set outlives static destructors and a texture
    // deleted late in exit still finds it.
    static auto* textures = new std::unordered_set<uint32_t>();
    return *textures;
}

// What the colours of each vertex buffer of this context give the shaders, by GL name; as above.
std::unordered_map<uint32_t, GpuVertexColours>& VertexColours()
{
    // Heap-held for the same reason as the opaque-texture set.
    static auto* colours = new std::unordered_map<uint32_t, GpuVertexColours>();
    return *colours;
}

GLenum ToGl(GpuPrimitive primitive)
{
    switch (primitive)
    {
    case GpuPrimitive::Points: return GL_POINTS;
    case GpuPrimitive::Lines: return GL_LINES;
    case GpuPrimitive::LineStrip: return GL_LINE_STRIP;
    case GpuPrimitive::Triangles: return GL_TRIANGLES;
    case GpuPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    }
    // Reached only for a value outside the enum, for example one cast from an integer; it draws
    // triangles.
    return GL_TRIANGLES;
}

// Returns the shader name, or 0 after appending the driver's info log to log and deleting the
// failed shader.
uint32_t CompileShader(GLenum stage, const char* source, std::string& log)
{
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminator; at least one byte is kept so data() is writable
    // when the driver reports 0.
    std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    // Appending through c_str stops at the first NUL, so the terminator and any padding stay out
    // of log.
    log += text.c_str();
    glDeleteShader(shader);
    return 0;
}
}

void SetGpuWindowAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // Depth, stencil and multisampling are never used; ApplyGpuRasterizerState turns those tests
    // off.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
}

// device.context is set only on success; every failure after creation deletes the new context and
// fills error.
bool CreateGpuContext(GpuDevice& device, std::string& error)
{
    if (!device.window)
    {
        error = "no window";
        return false;
    }
    // The window's visual was chosen at its creation; these matter for the context itself.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(device.window);
    if (!context)
    {
        error = SDL_GetError();
        return false;
    }
    // The context must be current before epoxy_gl_version, which queries the current context.
    if (SDL_GL_MakeCurrent(device.window, context) != 0)
    {
        error = SDL_GetError();
        SDL_GL_DeleteContext(context);
        return false;
    }
    // epoxy_gl_version reports major times ten plus minor, so a 3.2 context gives 32 and is
    // refused.
    if (epoxy_gl_version() < 33)
    {
        error = "OpenGL 3.3 is not available";
        SDL_GL_DeleteContext(context);
        return false;
    }
    device.context = context;
    return true;
}

bool SetGpuSwapInterval(int interval)
{
    // SDL returns 0 on success and -1 when the driver cannot set the interval.
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void DestroyGpuContext(GpuDevice& device)
{
    if (!device.context)
        return;
    // Only our own context is released from the thread, so a different current context is left
    // alone.
    if (SDL_GL_GetCurrentContext() == device.context)
        SDL_GL_MakeCurrent(device.window, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(device.context));
    device.context = nullptr;
    // Names belong to the context: a later one may hand them out again for other textures and buffers.
    OpaqueTextures().clear();
    VertexColours().clear();
}

bool HasCurrentGpuContext()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

void GetGpuDrawableSize(SDL_Window* window, int& width, int& height)
{
    width = 0;
    height = 0;
    if (window)
        SDL_GL_GetDrawableSize(window, &width, &height);
}

void PresentGpuFrame(const GpuDevice& device)
{
    if (device.window && device.context)
        SDL_GL_SwapWindow(device.window);
}

uint32_t CreateGpuProgram(const char* vertexSource, const char* fragmentSource, std::string& log)
{
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, log);
    // The fragment stage is compiled only after the vertex stage succeeds, so log holds at most
    // one compile failure.
    GLuint fragment = vertex ? CompileShader(GL_FRAGMENT_SHADER, fragmentSource, log) : 0;
    if (!vertex || !fragment)
    {
        if (vertex)
            glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps the compiled stages alive; the shader names are no longer needed.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    // Link status is still readable after the shaders are detached and deleted.
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE)
        return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    log += text.c_str();
    glDeleteProgram(program);
    return 0;
}

void BindGpuUniformBlock(uint32_t program, const char* blockName, uint32_t binding)
{
    GLuint index = glGetUniformBlockIndex(program, blockName);
    // The index is GL_INVALID_INDEX when the block is not declared or the compiler dropped it as
    // unused.
    if (index != GL_INVALID_INDEX)
        glUniformBlockBinding(program, index, binding);
}

void BindGpuSamplerUnit(uint32_t program, const char* uniformName, int unit)
{
    GLint location = glGetUniformLocation(program, uniformName);
    if (location < 0)
        return;
    // glUniform1i writes to the current program, so the program stays in use after return; a
    // caller expecting another program must bind it again.
    glUseProgram(program);
    glUniform1i(location, unit);
}

void UseGpuProgram(uint32_t program)
{
    glUseProgram(program);
}

void DeleteGpuProgram(uint32_t& program)
{
    if (program && HasCurrentGpuContext())
        glDeleteProgram(program);
    // Zeroed even without a context, so a second call does nothing.
    program = 0;
}

namespace
{
// A buffer of the given size and contents bound to the target; 0 (nothing left behind) when the driver refuses.
uint32_t CreateBuffer(GLenum target, size_t bytes, const void* data, GLenum usage)
{
    // Discards errors already pending, so the check after glBufferData sees only this allocation's
    // failure.
    TakeGpuError();
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
    if (TakeGpuError())
        DeleteGpuBuffer(buffer);
    return buffer;
}
}

uint32_t CreateGpuUniformBuffer(size_t bytes)
{
    return CreateBuffer(GL_UNIFORM_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
}

void UpdateGpuUniformBuffer(uint32_t buffer, const void* data, size_t bytes, uint32_t binding)
{
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
}

// Besides uploading, it scans every vertex's colour once and caches the summary by buffer name for
// GpuVertexColoursOf.
uint32_t CreateGpuVertexBuffer(const void* vertices, uint32_t count)
{
    // A buffer of no bytes is refused, as the original pipeline refuses it.
    if (count == 0 || !vertices || !HasCurrentGpuContext())
        return 0;
    const uint32_t buffer =
        CreateBuffer(GL_ARRAY_BUFFER, static_cast<size_t>(count) * GpuVertexSize, vertices, GL_STATIC_DRAW);
    if (!buffer)
        return 0;
    // alphaFloor starts at infinity so the first min takes the first weight; uncoloured and
    // oneColour start true until some vertex disproves them; largest starts at 0.
    GpuVertexColours colours{std::numeric_limits<float>::infinity(), true, 0.0f, true};
    // The first vertex's colour, at byte 8, is the reference every vertex is compared with.
    const uint8_t* firstColour = static_cast<const uint8_t*>(vertices) + 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        float rgba[4] = {};
        // Copied out rather than read through a float pointer because the caller's bytes carry no
        // alignment promise.
        std::memcpy(rgba, static_cast<const uint8_t*>(vertices) + i * GpuVertexSize + 8, sizeof rgba);
        // The comparison is on bits, so 0.0 and -0.0 differ while two NaNs with identical bits
        // match.
        colours.oneColour = colours.oneColour && std::memcmp(rgba, firstColour, sizeof rgba) == 0;
        // Squaring makes the weight sign-free: alpha 0.5 and -0.5 both give 0.25.
        const float weight = rgba[3] * rgba[3];
        // A NaN weight fails >= and pins the floor to 0, and later mins keep it there.
        colours.alphaFloor = weight >= 0.0f ? std::min(colours.alphaFloor, weight) : 0.0f; // NaN counts as none
        for (int c = 0; c < 3; ++c)
            colours.uncoloured = colours.uncoloured && rgba[c] * rgba[3] == 0.0f;
        for (float component : rgba)
            colours.largest = std::isnan(component) ? std::numeric_limits<float>::infinity()
                                                    : std::max(colours.largest, std::fabs(component));
    }
    // Identical colours holding NaN or infinity are not reported as one colour.
    colours.oneColour = colours.oneColour && std::isfinite(colours.largest);
    // Overwrites any entry left under a name the driver hands out again.
    VertexColours()[buffer] = colours;
    return buffer;
}

GpuVertexColours GpuVertexColoursOf(uint32_t buffer)
{
    const auto found = VertexColours().find(buffer);
    // Unknown names get the defaults: floor 0, not uncoloured, largest infinite, not one colour.
    return found == VertexColours().end() ? GpuVertexColours{} : found->second;
}

void DeleteGpuBuffer(uint32_t& buffer)
{
    VertexColours().erase(buffer);
    if (buffer && HasCurrentGpuContext())
        glDeleteBuffers(1, &buffer);
    buffer = 0;
}

// Enables locations 0 to 2 only; their pointers are set at draw time, because the buffer they read
// changes from draw to draw.
uint32_t CreateGpuVertexLayout()
{
    GLuint layout = 0;
    glGenVertexArrays(1, &layout);
    glBindVertexArray(layout);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    return layout;
}

void BindGpuVertexLayout(uint32_t layout)
{
    glBindVertexArray(layout);
}

void DeleteGpuVertexLayout(uint32_t& layout)
{
    if (layout && HasCurrentGpuContext())
        glDeleteVertexArrays(1, &layout);
    layout = 0;
}

namespace
{
uint32_t drawCallCount = 0; // main thread only, as every GL call
}

uint32_t TakeGpuDrawCallCount()
{
    // Read and reset together, so each count covers exactly the interval since the previous take.
    const uint32_t count = drawCallCount;
    drawCallCount = 0;
    return count;
}

void CountGpuDrawCall()
{
    ++drawCallCount;
}

void DrawGpuVertices(uint32_t layout, uint32_t buffer, GpuPrimitive primitive, uint32_t count)
{
    if (!buffer || count == 0)
        return;
    glBindVertexArray(layout);
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment, so the
    // buffer is bound before the pointers are set.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(GpuVertexSize);
    // Offsets 0, 8 and 24 with a 32-byte stride match the position, colour and texture coordinate
    // of GpuVertexSize.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));
    glDrawArrays(ToGl(primitive), 0, static_cast<GLsizei>(count));
    CountGpuDrawCall();
}

void DrawGpuInstances(uint32_t layout, uint32_t buffer, GpuPrimitive primitive, uint32_t count,
                      uint32_t instanceBuffer, size_t instanceOffset, uint32_t instanceCount)
{
    if (!buffer || !instanceBuffer || count == 0 || instanceCount == 0)
        return;
    glBindVertexArray(layout);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(GpuVertexSize);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));
    // Rebinding GL_ARRAY_BUFFER makes locations 3 to 9 read the instance buffer while 0 to 2 keep
    // the vertex buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const auto instanceStride = static_cast<GLsizei>(sizeof(GpuInstance));
    // Four columns of the transform, then tint, then offset and alpha together, then the clamp.
    const size_t offsets[] = {0, 16, 32, 48, 64, 80, 96};
    for (GLuint i = 0; i < 7; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, instanceStride,
                              reinterpret_cast<const void*>(instanceOffset + offsets[i]));
    glDrawArraysInstanced(ToGl(primitive), 0, static_cast<GLsizei>(count), static_cast<GLsizei>(instanceCount));
    CountGpuDrawCall();
}

void SubmitGpuCommands()
{
    if (HasCurrentGpuContext())
        glFlush();
}

uint32_t CreateGpuStreamBuffer(size_t bytes)
{
    if (!HasCurrentGpuContext())
        return 0;
    return CreateBuffer(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
}

void OrphanGpuStreamBuffer(uint32_t buffer, size_t bytes)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // glBufferData with null data requests new storage of the given size, leaving the old contents
    // to draws already queued.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
}

void WriteGpuStreamBuffer(uint32_t buffer, size_t offset, const void* data, size_t bytes)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // offset plus bytes must lie within the buffer's current size, or GL reports GL_INVALID_VALUE
    // and writes nothing.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

uint32_t CreateGpuInstancedLayout()
{
    GLuint layout = 0;
    glGenVertexArrays(1, &layout);
    glBindVertexArray(layout);
    for (GLuint location = 0; location < 10; ++location)
        glEnableVertexAttribArray(location);
    for (GLuint location = 3; location < 10; ++location)
        glVertexAttribDivisor(location, 1);
    return layout;
}

namespace
{
uint32_t boundTexture = 0; // unit 0, as last bound through this layer
}

uint32_t BoundGpuTexture()
{
    return boundTexture;
}

uint32_t CreateGpuTexture(const uint8_t* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0 || !HasCurrentGpuContext())
        return 0;
    TakeGpuError();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Unit 0 is made active first so the bound texture is the one boundTexture records; this
    // replaces whatever unit 0 held before.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture = texture;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Only level 0 is uploaded; base and max level 0 keep the texture complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows go up as they come: texture v 0 is the image's top row, as the data expects.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (TakeGpuError())
    {
        DeleteGpuTexture(texture);
        return 0;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    bool opaque = true;
    // Looks at every fourth byte, from index 3, and stops at the first alpha below 255; a 2 by 1
    // image has 8 bytes and checks bytes 3 and 7.
    for (size_t i = 3; i < bytes && opaque; i += 4)
        opaque = rgba[i] == 255;
    if (opaque)
        OpaqueTextures().insert(texture);
    else
        OpaqueTextures().erase(texture);
    return texture;
}

bool IsGpuTextureOpaque(uint32_t texture)
{
    return texture && OpaqueTextures().count(texture) != 0;
}

void BindGpuTexture(uint32_t texture, int unit)
{
    if (!HasCurrentGpuContext())
        return;
    // unit counts from 0 and is added to GL_TEXTURE0; only unit 0 updates boundTexture.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    if (unit == 0)
        boundTexture = texture;
}

void DeleteGpuTexture(uint32_t& texture)
{
    // Forgets the recorded binding so BoundGpuTexture never returns a deleted name.
    if (texture == boundTexture)
        boundTexture = 0;
    OpaqueTextures().erase(texture);
    if (texture && HasCurrentGpuContext())
        glDeleteTextures(1, &texture);
    texture = 0;
}

// A sampler bound to a unit overrides the filtering and wrapping stored in the texture bound
// there.
uint32_t CreateGpuPointSampler()
{
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, 0.0f);
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    return sampler;
}

void BindGpuSampler(uint32_t sampler, int unit)
{
    // Here the unit is a plain index, not GL_TEXTURE0 plus the unit.
    glBindSampler(static_cast<GLuint>(unit), sampler);
}

void DeleteGpuSampler(uint32_t& sampler)
{
    if (sampler && HasCurrentGpuContext())
        glDeleteSamplers(1, &sampler);
    sampler = 0;
}

void ApplyGpuRasterizerState()
{
    glDisable(GL_CULL_FACE);
    // Has no effect while culling is off.
    glFrontFace(GL_CW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_DEPTH_CLAMP);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
}

void ApplyGpuBlendState()
{
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Example: source (1,0,0,0.25) over destination blue (0,0,1) gives colour (0.25,0,0.75), and
    // alpha becomes the source's 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void SetGpuColourWrites(bool enabled)
{
    const GLboolean rgb = enabled ? GL_TRUE : GL_FALSE;
    glColorMask(rgb, rgb, rgb, GL_TRUE);
}

void SetGpuBlending(bool enabled)
{
    if (enabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void BindGpuDefaultTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Draws go to the back buffer of the double-buffered window, which PresentGpuFrame later
    // swaps.
    glDrawBuffer(GL_BACK);
}

void SetGpuViewport(int width, int height)
{
    glViewport(0, 0, width, height);
    glDepthRange(0.0, 1.0);
}

// Scissor off and a full colour mask let the clear reach every pixel after
// SetGpuColourWrites(false); both settings stay that way afterwards.
void ClearGpuTarget(float r, float g, float b, float a)
{
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool ReadGpuBackBuffer(int width, int height, std::vector<uint8_t>& pixels)
{
    pixels.clear();
    if (width <= 0 || height <= 0 || !HasCurrentGpuContext())
        return false;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // One tightly packed row is width times 4 bytes; a 2 by 2 read takes 16 bytes.
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL reads bottom row first; callers think in window rows, top first.
    pixels.resize(bottomUp.size());
    // Row r of the output comes from GL row height-1-r; with height 3, output row 0 is GL row 2.
    for (int row = 0; row < height; ++row)
        std::copy_n(bottomUp.data() + rowBytes * static_cast<size_t>(height - 1 - row), rowBytes,
                    pixels.data() + rowBytes * static_cast<size_t>(row));
    // pixels stays filled even when an error makes this return false.
    return !TakeGpuError();
}

bool TakeGpuError()
{
    // Without a current context no error can be read, so it reports none.
    if (!HasCurrentGpuContext())
        return false;
    bool any = false;
    // At most 16 errors are drained, which bounds the loop if the driver keeps reporting them.
    for (int guard = 0; guard < 16 && glGetError() != GL_NO_ERROR; ++guard)
        any = true;
    return any;
}
}
