/*
 * Wraps an nlohmann::json value that a Stream either owns (parsed from a regular file, or empty)
 * or only views inside another Stream's tree, and reads and writes its members by key. Each Read
 * finds the member through Member and converts it with lenient number rules: out-of-range numbers
 * saturate and booleans can count as numbers. On any failure the Read leaves the target as it was.
 * Writes go through WriteMember, which catches the library's exceptions. Read<Stream> and
 * AppendArrayElement point a second Stream at a sub-value so nested data is handled in place, and
 * StreamIterator hands out one view Stream per element.
 */
#include "engine/Stream.h"

#include <cmath>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/RegularFile.h"

namespace R37
{
using json = nlohmann::json;

namespace
{
// Numbers out of range saturate instead of being undefined.
int64_t TruncateToInt64(double number)
{
    // NaN has no integer value and becomes 0; the bounds are compared as doubles, where 2^63 is
    // exact, because casting an out-of-range double is undefined.
    if (std::isnan(number))
        return 0;
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    // Within range the cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int64_t>(number);
}

int32_t SaturateToInt32(int64_t number)
{
    // For example 3000000000 becomes 2147483647.
    if (number > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (number < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(number);
}

// int, uint, float and (when allowed) bool are numbers; anything else fails.
bool NumberAsInt64(const json& value, bool acceptBool, int64_t& out)
{
    // Unsigned values past int64's maximum saturate, so 2^64-1 gives 2^63-1.
    if (value.is_number_unsigned())
    {
        uint64_t number = value.get<uint64_t>();
        out = number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                  ? std::numeric_limits<int64_t>::max()
                  : static_cast<int64_t>(number);
        return true;
    }
    if (value.is_number_integer())
    {
        out = value.get<int64_t>();
        return true;
    }
    if (value.is_number_float())
    {
        out = TruncateToInt64(value.get<double>());
        return true;
    }
    if (acceptBool && value.is_boolean())
    {
        out = value.get<bool>() ? 1 : 0;
        return true;
    }
    return false;
}

bool NumberAsFloat(const json& value, float& out)
{
    // Integers are converted to float as well, so very large ones round to the nearest float.
    if (value.is_number())
    {
        out = value.get<float>();
        return true;
    }
    if (value.is_boolean())
    {
        out = value.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    return false;
}

// Accepts booleans; it serves both single reads and ReadList's element conversion.
bool NumberAsInt(const json& value, int& out)
{
    int64_t number = 0;
    if (!NumberAsInt64(value, true, number))
        return false;
    out = SaturateToInt32(number);
    return true;
}

bool NumberAsUnsigned(const json& value, unsigned int& out)
{
    int64_t number = 0;
    if (!NumberAsInt64(value, true, number))
        return false;
    // Negative numbers wrap rather than saturate: -1 gives 4294967295, and 2^32+5 gives 5.
    out = static_cast<unsigned int>(static_cast<uint64_t>(number) & 0xFFFFFFFFu); // low 32 bits
    return true;
}

// Array form needs `count` elements; object form reads the named members that are present.
// Fails on a bad element or member; the caller writes `fields` back only on success.
bool ReadFloats(const json& value, size_t count, const char* const* names, float* fields)
{
    if (value.is_array())
    {
        // Extra elements are ignored: [1, 2, 3] read as a Vec2 gives 1 and 2.
        if (value.size() < count)
            return false;
        for (size_t i = 0; i < count; ++i)
            if (!NumberAsFloat(value[i], fields[i]))
                return false;
        return true;
    }
    // names may be longer than count; the slot index wraps modulo count, so for a colour "r" fills
    // the same slot as "x".
    for (size_t i = 0; names[i]; ++i)
    {
        auto member = value.find(names[i]);
        // An absent member leaves its slot as it was, which ReadVector filled from the target.
        if (member != value.end() && !NumberAsFloat(*member, fields[i % count]))
            return false;
    }
    return true;
}

template <typename Element, typename Convert>
bool ReadList(const json& value, std::vector<Element>& out, Convert convert)
{
    if (!value.is_array())
        return false;
    // Built in a local list so that a bad element leaves out unchanged.
    std::vector<Element> list;
    list.reserve(value.size());
    for (const json& element : value)
    {
        Element item{};
        if (!convert(element, item))
            return false;
        list.push_back(std::move(item));
    }
    out = std::move(list);
    return true;
}

bool StringElement(const json& element, std::string& out)
{
    if (!element.is_string())
        return false;
    out = element.get<std::string>();
    return true;
}

void ReadFailed(const std::string& key)
{
    Stream::LogError("[Stream] Failed to read in variable \"" + key + "\".\n");
}
}

Stream::Stream() : value(new json()) {}

Stream::Stream(const std::string& path, size_t maxBytes) : valid(false), value(new json())
{
    // Regular files only: a FIFO named by data would block the game for ever.
    const auto failed = [&](const std::string& reason) {
        *value = json();
        LogError("[Stream] Failed to open \"" + path + "\"" + reason + ".\n");
    };
    std::string text;
    switch (Platform::ReadRegularFile(path, maxBytes, text))
    {
    case Platform::FileRead::Done: break;
    case Platform::FileRead::TooLarge: failed(": larger than " + std::to_string(maxBytes) + " bytes"); return;
    case Platform::FileRead::OutOfMemory: failed(": out of memory"); return;
    case Platform::FileRead::Unreadable: failed(""); return;
    }
    // The size is taken before the move below empties text.
    const size_t bytes = text.size();
    try
    {
        // Reads the first complete value only; what follows it is not looked at.
        std::istringstream file(std::move(text));
        file >> *value;
        valid = true;
        // valid and textBytes are set only once the parse has succeeded.
        textBytes = bytes;
    }
    catch (const std::bad_alloc&)
    {
        failed(": out of memory");
    }
    catch (const std::exception&)
    {
        *value = json();
        LogError("[Stream] Incorrect json format, failed to open \"" + path + "\".\n");
    }
}

// A view neither owns nor deletes the value, so it must not outlive the tree it points into.
Stream::Stream(json* view) : valid(true), owns(false), value(view) {}

Stream::~Stream()
{
    if (owns)
        delete value;
}

// An owned value is freed first, so a Stream reused as a view does not leak what it parsed.
void Stream::BecomeViewOf(json* view)
{
    if (owns)
        delete value;
    owns = false;
    valid = true;
    value = view;
}

json* Stream::Member(const std::string& key) const
{
    // Only an object has members: an array, a scalar, a null value or an invalid stream yields
    // nullptr.
    if (!valid || !value || !value->is_object())
        return nullptr;
    auto found = value->find(key);
    return found == value->end() ? nullptr : &*found;
}

void Stream::LogError(const std::string& message)
{
    Trace(2) << message;
}

template <>
bool Stream::Read<bool>(const std::string& key, bool& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    if (member->is_boolean())
        target = member->get<bool>();
    else if (member->is_string())
        target = member->get_ref<const std::string&>() == "true";
    else
        return false; // silently: "Enabled": 1 is simply not read
    return true;
}

// Like the Reads below: an absent key returns false without a log line, while a member of the
// wrong kind is logged through ReadFailed; in both cases the target is unchanged.
template <>
bool Stream::Read<int>(const std::string& key, int& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    if (!NumberAsInt(*member, target))
        return ReadFailed(key), false;
    return true;
}

template <>
bool Stream::Read<unsigned int>(const std::string& key, unsigned int& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    if (!NumberAsUnsigned(*member, target))
        return ReadFailed(key), false;
    return true;
}

template <>
bool Stream::Read<float>(const std::string& key, float& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    if (!NumberAsFloat(*member, target))
        return ReadFailed(key), false;
    return true;
}

template <>
bool Stream::Read<TraceLevel>(const std::string& key, TraceLevel& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    int64_t number = 0;
    // Booleans are refused here, unlike for int; numbers beyond int32 saturate before the cast.
    if (!NumberAsInt64(*member, false, number))
        return ReadFailed(key), false;
    target = static_cast<TraceLevel>(SaturateToInt32(number));
    return true;
}

template <>
bool Stream::Read<std::string>(const std::string& key, std::string& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    if (!member->is_string())
        return ReadFailed(key), false;
    target = member->get<std::string>();
    return true;
}

template <>
bool Stream::Read<std::vector<std::string>>(const std::string& key, std::vector<std::string>& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    // A list with any non-string element fails as a whole, and the target keeps its old contents.
    if (!ReadList(*member, target, StringElement))
        return ReadFailed(key), false;
    return true;
}

template <>
bool Stream::Read<std::vector<int>>(const std::string& key, std::vector<int>& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    if (!ReadList(*member, target, NumberAsInt))
        return ReadFailed(key), false;
    return true;
}

template <>
bool Stream::Read<std::vector<unsigned int>>(const std::string& key, std::vector<unsigned int>& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    if (!ReadList(*member, target, NumberAsUnsigned))
        return ReadFailed(key), false;
    return true;
}

template <>
bool Stream::Read<std::set<std::string>>(const std::string& key, std::set<std::string>& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    std::vector<std::string> list;
    if (!ReadList(*member, list, StringElement))
        return ReadFailed(key), false;
    // Duplicates collapse and the order is lost; a failed read leaves the target unchanged.
    target = std::set<std::string>(list.begin(), list.end());
    return true;
}

template <>
bool Stream::Read<Stream>(const std::string& key, Stream& target)
{
    json* member = Member(key);
    if (!member)
        return false;
    // The target becomes a view of the member, so writes through it change this stream's tree.
    target.BecomeViewOf(member);
    return true;
}

namespace
{
const char* const kVec2Names[] = {"x", "y", nullptr};
const char* const kVec4Names[] = {"x", "y", "z", "w", nullptr};
// Read in this order, so the colour letter of each pair wins.
const char* const kColorNames[] = {"x", "y", "z", "w", "r", "g", "b", "a", nullptr};

template <typename T, size_t N>
bool ReadVector(json* member, const std::string& key, const char* const* names, T& target)
{
    if (!member->is_array() && !member->is_object())
        return false; // any other type: silently not read
    float fields[N];
    // The target's current floats are copied in, so the object form keeps any member it does not
    // name; T is taken as N consecutive floats.
    std::memcpy(fields, &target, sizeof(fields));
    if (!ReadFloats(*member, N, names, fields))
        return ReadFailed(key), false;
    // Copied back only on success, so a failed read changes nothing.
    std::memcpy(&target, fields, sizeof(fields));
    return true;
}
}

template <>
bool Stream::Read<Vec2>(const std::string& key, Vec2& target)
{
    json* member = Member(key);
    return member && ReadVector<Vec2, 2>(member, key, kVec2Names, target);
}

template <>
bool Stream::Read<Vec4>(const std::string& key, Vec4& target)
{
    json* member = Member(key);
    return member && ReadVector<Vec4, 4>(member, key, kVec4Names, target);
}

template <>
bool Stream::Read<Color>(const std::string& key, Color& target)
{
    json* member = Member(key);
    return member && ReadVector<Color, 4>(member, key, kColorNames, target);
}

namespace
{
// Writes that the JSON library would throw on (into a number, a string, an array) are logged.
template <typename Make>
void WriteMember(bool valid, json* value, const std::string& key, Make make)
{
    // An invalid stream, such as a target left behind by a failed append, drops the write.
    if (!valid || !value)
        return;
    try
    {
        (*value)[key] = make();
    }
    catch (const std::exception&)
    {
        Stream::LogError("[Stream] Failed to write variable \"" + key + "\".\n");
    }
}
}

template <>
void Stream::Write<float>(const std::string& key, const float& data)
{
    WriteMember(valid, value, key, [&] { return json(data); });
}

template <>
void Stream::Write<int>(const std::string& key, const int& data)
{
    WriteMember(valid, value, key, [&] { return json(data); });
}

template <>
void Stream::Write<unsigned int>(const std::string& key, const unsigned int& data)
{
    WriteMember(valid, value, key, [&] { return json(data); });
}

template <>
void Stream::Write<bool>(const std::string& key, const bool& data)
{
    WriteMember(valid, value, key, [&] { return json(data); });
}

template <>
void Stream::Write<std::string>(const std::string& key, const std::string& data)
{
    WriteMember(valid, value, key, [&] { return json(data); });
}

template <>
void Stream::Write<Vec2>(const std::string& key, const Vec2& data)
{
    // Vectors and colours are written as arrays, which the Reads above accept back.
    WriteMember(valid, value, key, [&] { return json::array({data.x, data.y}); });
}

template <>
void Stream::Write<Color>(const std::string& key, const Color& data)
{
    WriteMember(valid, value, key, [&] { return json::array({data.r, data.g, data.b, data.a}); });
}

template <>
void Stream::Write<std::vector<std::string>>(const std::string& key, const std::vector<std::string>& data)
{
    WriteMember(valid, value, key, [&] { return json(data); });
}

void Stream::Write(const std::string& key, const char* data)
{
    // A null pointer writes an empty string.
    Write(key, std::string(data ? data : ""));
}

void Stream::WriteNull(const std::string& key)
{
    // The string "NULL" is the same text SceneSystem::Read treats as no starting scene.
    Write(key, std::string("NULL"));
}

void Stream::AppendArrayElement(const std::string& key, Stream& target)
{
    if (!valid || !value)
        return;
    try
    {
        // A null value or a missing key starts a new array; an existing member that is not an
        // array makes push_back throw, which is caught below.
        if (value->is_null() || !value->contains(key))
            (*value)[key] = json::array();
        json& list = value->at(key);
        list.push_back(json::object());
        target.BecomeViewOf(&list.back());
    }
    catch (const std::exception&)
    {
        LogError("[Stream] Failed to append to \"" + key + "\".\n");
        // Later writes into the target are ignored rather than landing somewhere unexpected.
        target.BecomeViewOf(nullptr);
        // BecomeViewOf sets valid, so it has to be cleared afterwards.
        target.valid = false;
    }
}

std::string Stream::Dump(int indent) const
{
    if (!valid || !value)
        return std::string();
    // The replace handler turns invalid UTF-8 in strings into replacement characters instead of
    // throwing.
    return value->dump(indent, ' ', false, json::error_handler_t::replace);
}

bool Stream::WriteToFile(const std::string& path) const
{
    if (!valid || !value)
        return false;
    // trunc empties an existing file before anything is written to it.
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file.is_open())
    {
        LogError("[Stream] Failed to write \"" + path + "\".\n");
        return false;
    }
    file << Dump();
    file.flush();
    // Checked after the flush, so a failed write is reported as well as a failed open.
    if (!file)
    {
        LogError("[Stream] Failed to write \"" + path + "\".\n");
        return false;
    }
    return true;
}

StreamIterator Stream::begin()
{
    // An invalid stream iterates nothing: begin and end both get a null container and a count of
    // 0.
    return StreamIterator(valid ? value : nullptr, false);
}

StreamIterator Stream::end()
{
    return StreamIterator(valid ? value : nullptr, true);
}

StreamIterator::StreamIterator(json* container_, bool atEnd) : container(container_)
{
    if (!container || container->is_null())
        count = 0;
    else if (container->is_array() || container->is_object())
        count = container->size();
    else
        count = 1; // a scalar is its own single element
    valid = container != nullptr;
    index = atEnd ? count : 0;
    // Only begin collects the object's member pointers; end needs nothing but its index to
    // compare.
    if (!atEnd && container && container->is_object())
    {
        members.reserve(count);
        for (json& member : *container)
            members.push_back(&member);
    }
    MakeCurrent();
}

StreamIterator::StreamIterator(StreamIterator&& other) noexcept
    : valid(other.valid), current(other.current), container(other.container), index(other.index),
      count(other.count), members(std::move(other.members))
{
    // The moved-from iterator gives up its current Stream, so that Stream is deleted by one
    // destructor only.
    other.current = nullptr;
}

StreamIterator::~StreamIterator()
{
    DeleteCurrent();
}

void StreamIterator::DeleteCurrent()
{
    delete current;
    current = nullptr;
}

void StreamIterator::MakeCurrent()
{
    // Each step deletes the previous element's view, so a Stream taken from the iterator is gone
    // after the next increment.
    DeleteCurrent();
    if (index >= count)
        return;
    json* element = nullptr;
    if (container->is_array())
        element = &(*container)[index];
    else if (container->is_object())
        element = members[index];
    else
        element = container;
    current = new Stream(element);
}

StreamIterator& StreamIterator::operator++()
{
    ++index;
    MakeCurrent();
    return *this;
}

bool StreamIterator::operator!=(const StreamIterator& other) const
{
    // Compares positions only: iterators over the same container are equal at the same index.
    return container != other.container || index != other.index;
}
}
