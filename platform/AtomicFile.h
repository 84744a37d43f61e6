// AtomicFile: replaces a file's content so that it is never seen half written. The text goes to a new
// file beside the target, is flushed to the disk, and is then renamed over the target in one step; a
// crash, a full disk or a failed write at any point leaves the previous file as it was.
// POSIX only (rename within one folder). Knows nothing of the engine.
#pragma once

#include <string>

namespace R37::Platform
{
// False when the text could not be stored in full; the old file, if any, is then untouched and no
// temporary file is left behind.
bool ReplaceFileAtomically(const std::string& path, const std::string& text);
// Removes what a crash between writing and renaming left beside path: its ".tmp-XXXXXX" files, and the
// ".tmp" file of an earlier version, which used one fixed name.
void RemoveStaleTemporaries(const std::string& path);
}
