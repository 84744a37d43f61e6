// Stream: the JSON view every data, configuration and save file is read and written through.
// Reads never throw: a missing key (or a view that is not an object) fails silently, a value of the wrong
// type fails with a logged warning; either way the target is left untouched. Writes into an invalid
// Stream are ignored, and writes the JSON library would refuse are logged instead of thrown.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/MathTypes.h"
#include "engine/TraceSystem.h"
#include "platform/RegularFile.h"

namespace R37
{
class StreamIterator;

class Stream
{
public:
    // A valid Stream owning a new null value: the start of a document to write, or a nested read target.
    Stream();
    // Owns the parsed document of the file; valid only when the file opened and parsed. A file larger
    // than maxBytes (the limit for its kind of data) is not read.
    explicit Stream(const std::string& path, size_t maxBytes = Platform::kMaxDataFileBytes);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool IsValid() const { return valid; }
    // The size of the file's text, for a Stream opened from a file; 0 otherwise. The parsed document
    // takes several times that: about eight times for a map's array of tile ids.
    size_t TextBytes() const { return textBytes; }

    // Typed reads by key; each returns whether it stored a value. Specialised for bool, int,
    // unsigned int, float, TraceLevel, std::string, std::vector<std::string>, std::vector<int>,
    // std::vector<unsigned int>, std::set<std::string>, Stream (a non-owning view), Vec2, Vec4, Color.
    template <typename T>
    bool Read(const std::string& key, T& target);

    // Typed writes by key; a write replaces the member and turns a null value into an object.
    // Specialised for float, int, unsigned int, bool, std::string, Vec2, Color, std::vector<std::string>.
    template <typename T>
    void Write(const std::string& key, const T& value);
    void Write(const std::string& key, const char* value);
    // Marks an unset reference: the string "NULL".
    void WriteNull(const std::string& key);

    // Appends an empty object to the array under key (created when absent) and makes target a view of it.
    // Fill the element before the next append to the same array: appending may move earlier elements.
    void AppendArrayElement(const std::string& key, Stream& target);

    // Elements: an array's in order, an object's member values in key order, a scalar once, null nothing.
    StreamIterator begin();
    StreamIterator end();

    // Writes the document with two-space indent and sorted keys; invalid UTF-8 is replaced, never lost.
    // Returns false (after logging) when the Stream is invalid or the file cannot be written.
    bool WriteToFile(const std::string& path) const;
    // The same text as a string (tests, the test scene writer, the saves); indent -1 writes it compact.
    std::string Dump(int indent = 2) const;

    static void LogError(const std::string& message);

    // The viewed JSON value; null only for an invalid iterator view. For engine code that must walk raw
    // JSON (the tile-map import); prefer the typed reads everywhere else.
    nlohmann::json* Json() const { return value; }

private:
    friend class StreamIterator;
    explicit Stream(nlohmann::json* view); // a valid non-owning view
    void BecomeViewOf(nlohmann::json* view);
    // The member under key when this is a valid object that has it, else null.
    nlohmann::json* Member(const std::string& key) const;

    bool valid = true;
    bool owns = true;
    nlohmann::json* value = nullptr;
    size_t textBytes = 0;
};

class StreamIterator
{
public:
    StreamIterator(const StreamIterator&) = delete;
    StreamIterator& operator=(const StreamIterator&) = delete;
    StreamIterator(StreamIterator&& other) noexcept;
    ~StreamIterator();

    Stream& operator*() { return *current; }
    Stream* operator->() { return current; }
    StreamIterator& operator++();
    bool operator!=(const StreamIterator& other) const;
    bool operator==(const StreamIterator& other) const { return !(*this != other); }

    void DeleteCurrent();

private:
    friend class Stream;
    StreamIterator(nlohmann::json* container, bool atEnd);
    void MakeCurrent();

    bool valid = false;
    Stream* current = nullptr; // view of the element under the cursor; none at the end
    nlohmann::json* container = nullptr;
    size_t index = 0;          // position among the elements
    size_t count = 0;
    // An object's members, gathered once: stepping to the n-th member of a map is linear, so finding it
    // afresh at every step made walking a large object quadratic.
    std::vector<nlohmann::json*> members;
};
// The supported types; any other T fails to link.
template <> bool Stream::Read<bool>(const std::string&, bool&);
template <> bool Stream::Read<int>(const std::string&, int&);
template <> bool Stream::Read<unsigned int>(const std::string&, unsigned int&);
template <> bool Stream::Read<float>(const std::string&, float&);
template <> bool Stream::Read<TraceLevel>(const std::string&, TraceLevel&);
template <> bool Stream::Read<std::string>(const std::string&, std::string&);
template <> bool Stream::Read<std::vector<std::string>>(const std::string&, std::vector<std::string>&);
template <> bool Stream::Read<std::vector<int>>(const std::string&, std::vector<int>&);
template <> bool Stream::Read<std::vector<unsigned int>>(const std::string&, std::vector<unsigned int>&);
template <> bool Stream::Read<std::set<std::string>>(const std::string&, std::set<std::string>&);
template <> bool Stream::Read<Stream>(const std::string&, Stream&);
template <> bool Stream::Read<Vec2>(const std::string&, Vec2&);
template <> bool Stream::Read<Vec4>(const std::string&, Vec4&);
template <> bool Stream::Read<Color>(const std::string&, Color&);

template <> void Stream::Write<float>(const std::string&, const float&);
template <> void Stream::Write<int>(const std::string&, const int&);
template <> void Stream::Write<unsigned int>(const std::string&, const unsigned int&);
template <> void Stream::Write<bool>(const std::string&, const bool&);
template <> void Stream::Write<std::string>(const std::string&, const std::string&);
template <> void Stream::Write<Vec2>(const std::string&, const Vec2&);
template <> void Stream::Write<Color>(const std::string&, const Color&);
template <> void Stream::Write<std::vector<std::string>>(const std::string&, const std::vector<std::string>&);
}
