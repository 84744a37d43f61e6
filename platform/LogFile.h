// LogFile: the run's log file, written piece by piece. It starts as a new file, and only where nothing or
// a regular file is: a symbolic link there is not followed (its target would be overwritten), and a FIFO or
// a device is not written (opening a FIFO would wait for a reader for ever), so the caller's log goes
// elsewhere instead. It may
// be capped: a message repeated every frame must not fill the disk over a long session.
// POSIX only. Knows nothing of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace R37::Platform
{
class LogFile
{
public:
    enum class OpenResult
    {
        Opened,
        Missing, // the folder is not there or the file cannot be made
        Refused  // something other than a regular file is there (a link, a FIFO, a device, a folder)
    };

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Creates the file, in place of a regular file there (which is removed, not emptied: a hard link to it
    // keeps its contents; only where the folder forbids removing it is it emptied); a file open before is
    // closed first.
    OpenResult Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd >= 0; }
    // Written in full before returning; a failed write drops the rest of the piece. A piece that would
    // take the file past its cap is not written: the closing line is, on a line of its own, and the file
    // is closed.
    void Write(const std::string& piece);
    // The file never grows past maxBytes, the closing line included (which must fit in it).
    void SetCap(size_t maxBytes, const std::string& closingLine);

private:
    OpenResult EmptyInPlace(const std::string& path);
    OpenResult Adopt(int opened); // the file starts empty
    void WriteAll(const std::string& text);

    int fd = -1;
    size_t written = 0;      // bytes in the file since it was opened
    bool atLineStart = true; // the last byte written ends a line
    size_t cap = SIZE_MAX;
    std::string closing;
};
}
