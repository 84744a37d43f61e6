// Preloaded into the game binary by the save tests (LD_PRELOAD), to stand in for a slow disk and for
// file systems the test machine does not have. Each part acts only when its variable is set:
//   R37_HOLD_SAVE_RENAME=<folder>   the first rename of a temporary over ".../GameSave.json" writes the
//                                   temporary's path to <folder>/held and waits until <folder>/go exists
//   R37_REFUSE_UNNAMED_FILES=1      open() with O_TMPFILE fails with EOPNOTSUPP, as on file systems
//                                   without unnamed files
//   R37_TAKE_SAVE_BEFORE_LOCK=1     the first flock() of a game save temporary first unlinks its name,
//                                   as another start's cleanup would in the instant before the lock
// Nothing else changes: every call goes on to the C library.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int EndsWith(const char* text, const char* end)
{
    size_t length = strlen(text), endLength = strlen(end);
    return length >= endLength && strcmp(text + length - endLength, end) == 0;
}

static void* Next(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE)
    {
        va_list arguments;
        va_start(arguments, flags);
        mode = (mode_t)va_arg(arguments, int);
        va_end(arguments);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && getenv("R37_REFUSE_UNNAMED_FILES"))
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))Next("open");
    return real(path, flags, mode);
}
// The same call where files are opened with 64-bit offsets by name.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int flock(int fd, int operation)
{
    static int taken = 0;
    if (!taken && getenv("R37_TAKE_SAVE_BEFORE_LOCK"))
    {
        char link[64], path[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t length = readlink(link, path, sizeof path - 1);
        if (length > 0)
        {
            path[length] = '\0';
            if (strstr(path, "/GameSave.json.tmp-") && !EndsWith(path, " (deleted)"))
            {
                taken = 1;
                unlink(path);
            }
        }
    }
    int (*real)(int, int) = (int (*)(int, int))Next("flock");
    return real(fd, operation);
}

int rename(const char* from, const char* to)
{
    static int held = 0;
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))Next("rename");
    const char* folder = getenv("R37_HOLD_SAVE_RENAME");
    if (folder && !held && EndsWith(to, "/GameSave.json") && strstr(from, ".tmp-"))
    {
        held = 1;
        char part[4096], done[4096], go[4096];
        snprintf(part, sizeof part, "%s/held.part", folder);
        snprintf(done, sizeof done, "%s/held", folder);
        snprintf(go, sizeof go, "%s/go", folder);
        FILE* file = fopen(part, "w");
        if (file)
        {
            fputs(from, file);
            fclose(file);
            real(part, done); // whole when it appears
        }
        // The test lets go, or kills the game; the bound only keeps an orphan from waiting for ever.
        struct stat status;
        const struct timespec poll = {0, 10 * 1000 * 1000};
        for (int waited = 0; stat(go, &status) != 0 && waited < 60 * 100 * 10; ++waited)
            nanosleep(&poll, NULL);
    }
    return real(from, to);
}
