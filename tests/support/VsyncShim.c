/* VsyncShim: preloaded into the built game (LD_PRELOAD), it stands in for a display whose presenting waits,
 * on a virtual display whose driver has no vertical sync. SDL_GL_SetSwapInterval is accepted, and
 * SDL_GL_SwapWindow swaps, then blocks as a driver with vertical sync does: each frame is shown at the first
 * refresh after its swap and after the previous frame's, and the swap returns once fewer than the queue's
 * frames wait to be shown (1: double buffered, 2: triple buffered). Refreshes fall on whole multiples of the
 * interval of CLOCK_MONOTONIC.
 * Environment: R37_VSYNC_RATE (Hz, 144 if unset), R37_VSYNC_QUEUE (1 if unset), R37_VSYNC_REPORTED_RATE (the
 * rate SDL_GetCurrentDisplayMode reports; SDL's own if unset), R37_VSYNC_RATE_FILE (a file holding the rate,
 * read at each swap and each look at the mode, which it also sets: a test changes the display's mode through
 * it), R37_VSYNC_REFUSED (set: vertical sync stays as the driver answers, and swaps do not block; only the
 * mode is ours), R37_VSYNC_STATS (a file that gets, at exit, "frames <n> shown-once <m>": how many frames
 * were shown, and how many stayed for exactly one refresh), R37_VSYNC_COPY_US (set: a display that waits for
 * nothing, as a copy to a virtual or remote one: vertical sync is accepted, and each swap sleeps this many
 * microseconds after the driver's own and returns), R37_VSYNC_FILL (per mille: each frame's work is made to
 * fill that share of the display's interval, as a heavier game's would, so that presenting waits for the
 * rest only: the driver's own swap, a copy that takes a while here, is made at the next SDL_PollEvent, and
 * the frame's work is lengthened there).
 * Linux only; SDL 2's entry points. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <SDL.h>

static int64_t interval;    /* nanoseconds; 0 until the first swap reads the environment */
static int queue = 1;
static int swapInterval = 0; /* as the game set it */
static int64_t shownAt[2];   /* the refreshes of the last frames, newest first; 0: none */
static int64_t lastReturn;  /* when the last blocking swap returned */
static SDL_Window* pendingWindow; /* R37_VSYNC_FILL: presented, not yet swapped by the driver */
static int64_t fillEnd;     /* R37_VSYNC_FILL: when the last frame's lengthened work ended */
static int64_t restOfFrame; /* R37_VSYNC_FILL: from there to its present */
static long frames;
static long shownOnce;

static int64_t Now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static void SleepUntil(int64_t when)
{
    struct timespec at = {(time_t)(when / 1000000000), (long)(when % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) == EINTR)
        ;
}

static int EnvironmentNumber(const char* name, int fallback)
{
    const char* text = getenv(name);
    int value = text ? atoi(text) : 0;
    return value > 0 ? value : fallback;
}

/* The rate in the rate file; 0 without one. */
static int FileRate(void)
{
    const char* path = getenv("R37_VSYNC_RATE_FILE");
    FILE* file = path ? fopen(path, "r") : NULL;
    int rate = 0;
    if (file)
    {
        if (fscanf(file, "%d", &rate) != 1)
            rate = 0;
        fclose(file);
    }
    return rate > 0 ? rate : 0;
}

int SDL_GL_SetSwapInterval(int wanted)
{
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "SDL_GL_SetSwapInterval");
    int result = real ? real(wanted) : -1;
    if (getenv("R37_VSYNC_REFUSED"))
        return result;
    swapInterval = wanted;
    return 0;
}

int SDL_GL_GetSwapInterval(void)
{
    return swapInterval;
}

void SDL_GL_SwapWindow(SDL_Window* window)
{
    void (*real)(SDL_Window*) = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (swapInterval != 0 && EnvironmentNumber("R37_VSYNC_FILL", 0) > 0)
    {
        pendingWindow = window;
        if (fillEnd > 0)
            restOfFrame = Now() - fillEnd;
    }
    else if (real)
        real(window);
    if (swapInterval == 0)
        return;
    const char* copy = getenv("R37_VSYNC_COPY_US");
    if (copy)
    {
        if (atoi(copy) > 0)
            SleepUntil(Now() + (int64_t)atoi(copy) * 1000);
        return;
    }
    if (interval == 0)
    {
        interval = 1000000000 / EnvironmentNumber("R37_VSYNC_RATE", 144);
        queue = EnvironmentNumber("R37_VSYNC_QUEUE", 1) >= 2 ? 2 : 1;
    }
    const int fileRate = FileRate();
    if (fileRate > 0)
        interval = 1000000000 / fileRate;
    int64_t at = (Now() / interval + 1) * interval;
    if (shownAt[0] != 0)
    {
        if (at < shownAt[0] + interval)
            at = shownAt[0] + interval;
        ++frames;
        if (at - shownAt[0] == interval)
            ++shownOnce;
    }
    shownAt[1] = shownAt[0];
    shownAt[0] = at;
    const int64_t returns = queue == 1 ? shownAt[0] : shownAt[1];
    if (returns > Now())
        SleepUntil(returns);
    lastReturn = Now();
}

int SDL_PollEvent(SDL_Event* event)
{
    int (*real)(SDL_Event*) = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    if (pendingWindow)
    {
        void (*swap)(SDL_Window*) = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
        SDL_Window* window = pendingWindow;
        pendingWindow = NULL;
        if (swap)
            swap(window);
        /* The frame presents fill/1000 of an interval after the last present returned, its own work
           after this (as long as last frame's) included. */
        const int64_t until = lastReturn + interval * EnvironmentNumber("R37_VSYNC_FILL", 0) / 1000 - restOfFrame;
        while (Now() < until)
            ; /* the frame's own work, on the core */
        fillEnd = Now();
    }
    return real ? real(event) : 0;
}

int SDL_GetCurrentDisplayMode(int display, SDL_DisplayMode* mode)
{
    int (*real)(int, SDL_DisplayMode*) =
        (int (*)(int, SDL_DisplayMode*))dlsym(RTLD_NEXT, "SDL_GetCurrentDisplayMode");
    int result = real ? real(display, mode) : -1;
    if (result == 0 && getenv("R37_VSYNC_REPORTED_RATE"))
        mode->refresh_rate = EnvironmentNumber("R37_VSYNC_REPORTED_RATE", 0);
    const int fileRate = FileRate();
    if (result == 0 && fileRate > 0)
        mode->refresh_rate = fileRate;
    return result;
}

__attribute__((destructor)) static void WriteStats(void)
{
    const char* path = getenv("R37_VSYNC_STATS");
    if (!path)
        return;
    FILE* file = fopen(path, "w");
    if (!file)
        return;
    fprintf(file, "frames %ld shown-once %ld\n", frames, shownOnce);
    fclose(file);
}
