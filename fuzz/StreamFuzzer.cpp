// The JSON stream every data file goes through: parse, walk every element, read each typed value under
// the keys the game uses most, and write the document back out.
#include <set>
#include <string>
#include <vector>

#include "engine/Stream.h"
#include "fuzz/FuzzSupport.h"

using namespace R37;

namespace
{
template <typename T>
void ReadAs(Stream& stream, const std::string& key)
{
    T value{};
    stream.Read(key, value);
}

void Walk(Stream& stream, int depth)
{
    for (const char* key : {"Name", "Position", "Color", "Value", "Components", ""})
    {
        ReadAs<bool>(stream, key);
        ReadAs<int>(stream, key);
        ReadAs<unsigned int>(stream, key);
        ReadAs<float>(stream, key);
        ReadAs<TraceLevel>(stream, key);
        ReadAs<std::string>(stream, key);
        ReadAs<std::vector<std::string>>(stream, key);
        ReadAs<std::vector<int>>(stream, key);
        ReadAs<std::vector<unsigned int>>(stream, key);
        ReadAs<std::set<std::string>>(stream, key);
        ReadAs<Vec2>(stream, key);
        ReadAs<Vec4>(stream, key);
        ReadAs<Color>(stream, key);
        Stream view;
        if (stream.Read(key, view) && depth < 32)
            Walk(view, depth + 1);
    }
    if (depth >= 32)
        return;
    for (Stream& element : stream)
        Walk(element, depth + 1);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::QuietTrace();
    Stream stream(Fuzz::WriteInput("Data/Fuzz.json", data, size));
    if (!stream.IsValid())
        return 0;
    Walk(stream, 0);
    stream.Dump();
    stream.WriteToFile("User/Fuzz.json");
    return 0;
}
