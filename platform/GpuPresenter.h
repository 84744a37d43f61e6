// GpuPresenter: swaps the window's buffers on a thread of its own, for frames shown without vertical sync.
// A software driver's swap copies the whole frame to the window system and waits for it to be taken, most
// of a millisecond that the next frame's update can use instead. The thread swaps through a second context
// that shares the first's objects, once a fence says the frame is drawn; the owner waits for the swap
// before it draws again, so every frame reaches the window whole and in order.
// Depends on the window system letting two threads bind one window (X11 does); where it does not, Start
// says so and the owner swaps on its own thread as before.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/GpuDevice.h"

struct SDL_Thread;

namespace R37::Platform
{
class GpuPresenter
{
public:
    GpuPresenter() = default;
    GpuPresenter(const GpuPresenter&) = delete;
    GpuPresenter& operator=(const GpuPresenter&) = delete;
    ~GpuPresenter(); // stops

    // On the thread that owns the device's context, which stays current there. False when the second
    // context cannot be made or bound: nothing is left running.
    bool Start(const GpuDevice& device);
    // Waits for a queued swap, then ends the thread and deletes its context; before the device goes.
    void Stop();
    bool Running() const { return thread != nullptr; }
    // Fences and submits everything drawn so far and has the thread swap once it is drawn.
    void Queue();
    // Returns once the last queued swap is done; at once when none is queued.
    void Wait();

private:
    static int Main(void* presenter); // the thread's entry
    void Run();

    GpuDevice shown;           // the window, and the thread's own context (owned)
    // SDL's, not std::thread: SDL frees what it keeps for a thread only when it made the thread.
    SDL_Thread* thread = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    void* fence = nullptr;     // GLsync of the queued frame; the thread deletes it after the swap
    bool queued = false;       // a swap is asked for or under way
    bool stopping = false;
    int bound = 0;             // the thread's answer to binding its context: 0 none yet, 1 bound, -1 refused
};
}
