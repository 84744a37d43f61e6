// LogFile: the run's log file, written piece by piece. It is opened only as a regular file: a symbolic
// link there is not followed (its target would be overwritten), and a FIFO or a device is not written
// (opening a FIFO would wait for a reader for ever), so the caller's log goes elsewhere instead.
// POSIX only. Knows nothing of the engine.
#pragma once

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

    // Creates the file or empties the regular file there; a file open before is closed first.
    OpenResult Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd >= 0; }
    // Written in full before returning; a failed write drops the rest of the piece.
    void Write(const std::string& piece);

private:
    int fd = -1;
};
}
