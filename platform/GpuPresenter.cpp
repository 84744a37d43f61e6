/*
 * Swaps a window's buffers on a worker thread that holds a second GL context sharing the first.
 * Start makes that context on the caller's thread, starts the thread and blocks until the thread
 * reports through bound whether it could bind it. After that, one frame at a time passes through
 * fence and queued under mutex, and changed is woken on each change. Queue sets them, Run clears
 * queued after the swap, and Wait and Stop block until it is clear.
 */
#include "platform/GpuPresenter.h"

#include <epoxy/gl.h>

#include <SDL.h>

namespace R37::Platform
{
GpuPresenter::~GpuPresenter()
{
    Stop();
}

bool GpuPresenter::Start(const GpuDevice& device)
{
    if (Running() || !device.window || !device.context)
        return false;
    // Created current on this thread, which gets its own context back at once.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = SDL_GL_CreateContext(device.window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Creating the context made it current here, so binding the device's context again gives the
    // caller its own back, whether or not creation worked.
    SDL_GL_MakeCurrent(device.window, static_cast<SDL_GLContext>(device.context));
    if (!context)
        return false;
    shown = GpuDevice{device.window, context};
    stopping = false;
    queued = false;
    bound = 0;
    // The handshake fields are reset before the thread exists, because Run reads them under the
    // mutex from its first step.
    thread = SDL_CreateThread(&GpuPresenter::Main, "presenter", this);
    if (!thread)
    {
        Stop();
        return false;
    }
    std::unique_lock<std::mutex> lock(mutex);
    // Run sets bound to 1 or -1 exactly once; on -1 the thread has already returned, so Stop joins
    // at once and only deletes the context.
    changed.wait(lock, [this] { return bound != 0; });
    if (bound > 0)
        return true;
    lock.unlock();
    Stop();
    return false;
}

void GpuPresenter::Stop()
{
    if (thread)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Waiting for queued to clear before setting stopping lets the last queued frame be
            // swapped before the thread ends.
            changed.wait(lock, [this] { return !queued; });
            stopping = true;
        }
        changed.notify_all();
        SDL_WaitThread(thread, nullptr);
        thread = nullptr;
    }
    if (shown.context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(shown.context));
    shown = GpuDevice{};
}

void GpuPresenter::Queue()
{
    if (!Running())
        return;
    // The fence and flag belong to the thread until it clears queued, so a second Queue must not
    // overwrite them before that.
    Wait();
    GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The fence only signals once the commands before it reach the driver.
    glFlush();
    {
        std::lock_guard<std::mutex> lock(mutex);
        fence = sync;
        queued = true;
    }
    changed.notify_all();
}

void GpuPresenter::Wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !queued; });
}

int GpuPresenter::Main(void* presenter)
{
    static_cast<GpuPresenter*>(presenter)->Run();
    return 0;
}

void GpuPresenter::Run()
{
    const bool ok = SDL_GL_MakeCurrent(shown.window, static_cast<SDL_GLContext>(shown.context)) == 0;
    std::unique_lock<std::mutex> lock(mutex);
    bound = ok ? 1 : -1;
    changed.notify_all();
    if (!ok)
        return;
    for (;;)
    {
        changed.wait(lock, [this] { return queued || stopping; });
        // A frame queued together with a stop is still swapped; only a stop with nothing queued
        // ends the loop.
        if (!queued)
            break;
        GLsync sync = static_cast<GLsync>(fence);
        fence = nullptr;
        // The lock is released across the GPU wait and the swap, so the owner can read or wait on
        // the state meanwhile.
        lock.unlock();
        // The frame must be whole in the back buffer before the window system copies it.
        if (sync)
        {
            glClientWaitSync(sync, 0, GL_TIMEOUT_IGNORED);
            glDeleteSync(sync);
        }
        SDL_GL_SwapWindow(shown.window);
        lock.lock();
        queued = false;
        changed.notify_all();
    }
    lock.unlock();
    // Unbinding here lets Stop delete the context after the join.
    SDL_GL_MakeCurrent(shown.window, nullptr);
}
}
