// AtomicFile: replaces a file's content so that it is never seen half written. The text goes to a new
// file beside the target, is flushed to the disk, and is then renamed over the target in one step; a
// crash, a full disk or a failed write at any point leaves the previous file as it was.
// Several instances may share the target's folder: a writer holds an exclusive flock on its temporary
// from before its name can be seen until after the rename, and the cleanup at start removes only what
// it can lock, so one instance's start never takes another's save in the middle of its write.
// Linux only (O_TMPFILE, flock, rename within one folder). Knows nothing of the engine.
#pragma once

#include <string>

namespace R37::Platform
{
// False when the text could not be stored in full; the old file, if any, is then untouched and no
// temporary file is left behind.
bool ReplaceFileAtomically(const std::string& path, const std::string& text);
// Removes what a crash between writing and renaming left beside path: regular files named path +
// ".tmp-" and six letters or digits (the names the writer makes), and path + ".tmp" of an earlier
// version, which used one fixed name. Links, folders, other names and any file a writer still holds
// are left alone.
void RemoveStaleTemporaries(const std::string& path);
}
