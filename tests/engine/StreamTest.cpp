/*
 * Tests Stream, a JSON reader and writer, mostly through Doc, which writes text to a temporary
 * file and opens it as the game opens its data files. RunReadCases reads key "v" into a target of
 * each supported type. It compares the return value, the target (turned into text by Show) and the
 * captured log against each row. Further tests cover opening (only the first JSON value, no
 * comments, a size limit), walking elements, building and dumping documents, refused writes, and
 * UTF-8 in files.
 */
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Stream.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::TempFolder;

namespace
{
// A Stream over JSON text, through a file as the game reads it.
struct Doc
{
    // folder is declared before stream, so it is built first, as the stream's initializer needs
    // its path; in destruction the stream goes first.
    explicit Doc(const std::string& text) : stream(folder.Write("doc.json", text)) {}
    TempFolder folder;
    Stream stream;
};

const std::string kWarning = "[Stream] Failed to read in variable \"v\".\n";

// One row: JSON for "v", whether the read stores, the stored value as text, and the expected log.
struct ReadCase
{
    std::string json;
    bool stored;
    // Ignored when stored is false: the target must then still show its initial value.
    std::string value;
    bool warns;
};

template <typename T>
std::string Show(const T& value)
{
    // Turns each target into comparable text. Floats go through std::to_string with six decimals
    // (0.5 shows as "0.500000"), bools as "1" or "0", and lists with a ';' after every item.
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_same_v<T, Vec2>)
        return std::to_string(value.x) + "," + std::to_string(value.y);
    else if constexpr (std::is_same_v<T, Vec4>)
        return std::to_string(value.x) + "," + std::to_string(value.y) + "," + std::to_string(value.z) + "," +
               std::to_string(value.w);
    else if constexpr (std::is_same_v<T, Color>)
        return std::to_string(value.r) + "," + std::to_string(value.g) + "," + std::to_string(value.b) + "," +
               std::to_string(value.a);
    else if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::set<std::string>> ||
                       std::is_same_v<T, std::vector<int>> || std::is_same_v<T, std::vector<unsigned int>>)
    {
        std::string text;
        for (const auto& item : value)
        {
            // decay_t strips the const reference a set's items come as.
            if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::string>)
                text += item + ";";
            else
                text += std::to_string(item) + ";";
        }
        return text;
    }
    else
        return std::to_string(value);
}

template <typename T>
void RunReadCases(const T& initial, const std::vector<ReadCase>& cases)
{
    for (const ReadCase& c : cases)
    {
        Doc doc("{\"v\": " + c.json + "}");
        T target = initial;
        LogCapture log;
        EXPECT_EQ(doc.stream.Read("v", target), c.stored) << c.json;
        // A failed read must leave the target exactly as it was.
        EXPECT_EQ(Show(target), c.stored ? c.value : Show(initial)) << c.json;
        EXPECT_EQ(log.Text(), c.warns ? kWarning : "") << c.json;
    }
}
}

TEST(StreamReadTest, Booleans)
{
    // Both JSON true and the string "true" store 1. Any other string, even "TRUE", is read and
    // stores false. A number or null is refused without a warning.
    RunReadCases<bool>(false, {
                                  {"true", true, "1", false},
                                  {"\"true\"", true, "1", false},
                                  {"\"TRUE\"", true, "0", false},
                                  {"\"yes\"", true, "0", false},
                                  {"1", false, "", false},
                                  {"null", false, "", false},
                              });
}

TEST(StreamReadTest, Numbers)
{
    // Booleans give 1, fractions are cut toward zero (-2.9 to -2), and 1e300 is clamped to
    // 2147483647. Strings, null and arrays are refused with the warning, unlike the silent
    // refusals for bool.
    RunReadCases<int>(7, {
                             {"true", true, "1", false},
                             {"2.9", true, "2", false},
                             {"-2.9", true, "-2", false},
                             {"1e300", true, "2147483647", false},
                             {"\"800\"", false, "", true},
                             {"null", false, "", true},
                             {"[1]", false, "", true},
                         });
    // Out-of-range values wrap: -1 becomes 4294967295, and 4294967297 (2^32 + 1) becomes 1.
    RunReadCases<unsigned int>(7, {
                                      {"-1", true, "4294967295", false},
                                      {"3.7", true, "3", false},
                                      {"4294967297", true, "1", false},
                                      {"\"1\"", false, "", true},
                                  });
    RunReadCases<float>(7.0f, {
                                  {"true", true, "1.000000", false},
                                  {"3", true, "3.000000", false},
                                  {"0.5", true, "0.500000", false},
                                  {"{}", false, "", true},
                              });
}

TEST(StreamReadTest, TraceLevelRefusesBooleans)
{
    // A TraceLevel takes numbers like an int (2.9 to 2) but refuses a boolean with the warning.
    // The level then stays TraceError, which the test expects to cast to 3.
    for (const ReadCase& c : std::vector<ReadCase>{{"2.9", true, "2", false}, {"true", false, "", true}})
    {
        Doc doc("{\"v\": " + c.json + "}");
        TraceLevel level = TraceError;
        LogCapture log;
        EXPECT_EQ(doc.stream.Read("v", level), c.stored);
        EXPECT_EQ(static_cast<int>(level), c.stored ? std::stoi(c.value) : 3);
        EXPECT_EQ(log.Text(), c.warns ? kWarning : "");
    }
}

TEST(StreamReadTest, StringsAndLists)
{
    RunReadCases<std::string>("keep", {{"\"text\"", true, "text", false}, {"null", false, "", true}, {"3", false, "", true}});
    // One non-string element fails the whole list, which keeps {"keep"}; a bare string is not read
    // as a list.
    RunReadCases<std::vector<std::string>>({"keep"}, {
                                                         {"[\"a\",\"b\"]", true, "a;b;", false},
                                                         {"[\"a\", 2]", false, "", true},
                                                         {"\"a\"", false, "", true},
                                                     });
    // Each element is converted as a single int would be (true to 1, 2.5 to 2); one string element
    // fails them all.
    RunReadCases<std::vector<int>>({}, {{"[1, true, 2.5]", true, "1;1;2;", false}, {"[1, \"x\"]", false, "", true}});
    RunReadCases<std::vector<unsigned int>>({}, {{"[1, -1]", true, "1;4294967295;", false}});
    // The set sorts and drops the repeated "b"; a null element fails the read.
    RunReadCases<std::set<std::string>>({}, {{"[\"b\",\"a\",\"b\"]", true, "a;b;", false}, {"[null]", false, "", true}});
}

TEST(StreamReadTest, VectorsAndColours)
{
    // An array needs at least two elements and extra ones are ignored. An object sets only the
    // keys it has, so {"y": 5} keeps x at 1. A boolean member is skipped silently, but a string
    // member fails the whole read without setting x. A scalar is refused silently.
    RunReadCases<Vec2>(Vec2{1, 1}, {
                                       {"[2, 3, 4]", true, "2.000000,3.000000", false},
                                       {"[2]", false, "", true},
                                       {"{\"y\": 5}", true, "1.000000,5.000000", false},
                                       {"{\"x\": true, \"y\": 2}", true, "1.000000,2.000000", false},
                                       {"{\"x\": 9, \"y\": \"a\"}", false, "", true}, // all or nothing
                                       {"4", false, "", false},
                                       {"\"4\"", false, "", false},
                                   });
    RunReadCases<Vec4>(Vec4{}, {
                                   {"[1, 2, 3, 4]", true, "1.000000,2.000000,3.000000,4.000000", false},
                                   {"[1, 2, 3]", false, "", true},
                                   {"{\"w\": 2}", true, "0.000000,0.000000,0.000000,2.000000", false},
                               });
    // In object form r and g win over x and y whatever their order, and w still sets alpha; an
    // array needs all four elements.
    RunReadCases<Color>(Color{}, {
                                     {"[1, 0.5, 0, 1]", true, "1.000000,0.500000,0.000000,1.000000", false},
                                     {"{\"x\": 1, \"r\": 0.5, \"w\": 1}", true, "0.500000,0.000000,0.000000,1.000000", false},
                                     {"{\"g\": 1, \"y\": 0.25}", true, "0.000000,1.000000,0.000000,0.000000", false},
                                     {"[1, 2, 3]", false, "", true},
                                 });
}

TEST(StreamReadTest, SilentFailures)
{
    LogCapture log;
    int value = 5;
    Doc number("42");
    // Neither failure here logs anything, and value stays 5.
    EXPECT_FALSE(number.stream.Read("v", value)); // a view of a number has no keys
    Doc object("{\"w\": 1}");
    EXPECT_FALSE(object.stream.Read("v", value)); // missing key
    Stream invalid("/nonexistent/file.json");
    // Text() is called after the failed open logs its message; the quiet capture is made after
    // that and must see nothing from the Read.
    log.Text();
    LogCapture quiet;
    EXPECT_FALSE(invalid.Read("v", value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(quiet.Text(), "");
}

TEST(StreamOpenTest, FirstValueOnlyAndNoComments)
{
    struct Case
    {
        std::string text;
        bool valid;
    };
    // Only the first JSON value is parsed, so text after it is ignored, and a leading UTF-8
    // byte-order mark is skipped. A comment before or inside the value, or an empty file, makes
    // the stream invalid and logs the format message.
    const Case cases[] = {
        {"{\"a\": 1} {\"a\": 2}", true},
        {"{\"a\": 1} garbage", true},
        {"{\"a\": 1} // trailing", true},
        {"\xEF\xBB\xBF{\"a\": 1}", true},
        {"// first\n{\"a\": 1}", false},
        {"{\"a\": /* inside */ 1}", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        std::string path = folder.Write("f.json", c.text);
        LogCapture log;
        Stream stream(path);
        EXPECT_EQ(stream.IsValid(), c.valid) << c.text;
        int a = 0;
        EXPECT_EQ(stream.Read("a", a), c.valid);
        EXPECT_EQ(a, c.valid ? 1 : 0);
        EXPECT_EQ(log.Text(), c.valid ? "" : "[Stream] Incorrect json format, failed to open \"" + path + "\".\n");
    }
    LogCapture log;
    // A file that cannot be opened logs a different message from one that fails to parse.
    Stream missing("Data/none.json");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(log.Text(), "[Stream] Failed to open \"Data/none.json\".\n");
}

// A data file larger than its kind allows is refused unread (a sparse file claims terabytes on no disk);
// one at the limit is read.
TEST(StreamOpenTest, AFileOverItsSizeLimitFailsToOpen)
{
    TempFolder folder;
    const std::string huge = folder.Write("huge.json", "{\"a\": 1}");
    // 8 << 40 bytes is 8 TiB. truncate makes the file sparse, so the size is claimed without using
    // disk.
    ASSERT_EQ(::truncate(huge.c_str(), off_t(8) << 40), 0);
    const std::string small = folder.Write("small.json", "{\"a\": 1}");
    struct Case
    {
        std::string path;
        size_t limit;
        std::string logged;
    } cases[] = {
        {huge, Platform::kMaxDataFileBytes,
         "[Stream] Failed to open \"" + huge + "\": larger than " + std::to_string(Platform::kMaxDataFileBytes) +
             " bytes.\n"},
        {small, 7, "[Stream] Failed to open \"" + small + "\": larger than 7 bytes.\n"},
        {small, 8, ""}, // {"a": 1}
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Stream stream(c.path, c.limit);
        EXPECT_EQ(stream.IsValid(), c.logged.empty()) << c.path << " " << c.limit;
        EXPECT_EQ(log.Text(), c.logged);
    }
    LogCapture log;
    // Without a limit argument, the data-file limit applies; the capture keeps its message out of
    // the output.
    EXPECT_FALSE(Stream(huge).IsValid()) << "data files have their limit by default";
}

TEST(StreamIterateTest, ElementsByKind)
{
    // Reads "v" into a view Stream and dumps each element it yields. An array yields its elements,
    // an object its values in sorted key order, a scalar itself once, and null nothing. An invalid
    // stream also yields nothing.
    auto visit = [](const std::string& text) {
        Doc doc("{\"v\": " + text + "}");
        Stream view;
        std::string seen;
        if (doc.stream.Read("v", view))
            for (Stream& element : view)
                seen += element.Json()->dump() + ";";
        return seen;
    };
    EXPECT_EQ(visit("[1, \"a\", {}]"), "1;\"a\";{};");
    EXPECT_EQ(visit("{\"b\": 2, \"a\": 1}"), "1;2;"); // values in key order
    EXPECT_EQ(visit("\"scalar\""), "\"scalar\";");
    EXPECT_EQ(visit("null"), "");
    Stream invalid("/nonexistent.json");
    int count = 0;
    for (Stream& element : invalid)
        count += element.IsValid();
    EXPECT_EQ(count, 0);
}

// Visiting every member of a large object must take time in proportion to its size. Quadratic stepping
// takes minutes here; the bound is generous enough for a machine under heavy load.
// Stepping to the n-th member of an object afresh at every step made the walk quadratic: for a million
// members that is some 5 * 10^11 map steps, far past the test runner's time-out, while the linear walk
// takes a moment. No clock is read here; the runner's time-out is the guard.
TEST(StreamIterateTest, LargeObjectIsWalkedInLinearTime)
{
    constexpr int kMembers = 1000000;
    Stream big;
    for (int i = 0; i < kMembers; ++i)
        (*big.Json())["m" + std::to_string(i)] = i;
    long long sum = 0;
    int visited = 0;
    for (Stream& element : big)
    {
        sum += element.Json()->get<int>();
        ++visited;
    }
    EXPECT_EQ(visited, kMembers);
    // 0 + 1 + … + 999999 = n(n-1)/2 = 499999500000, which needs long long.
    EXPECT_EQ(sum, static_cast<long long>(kMembers) * (kMembers - 1) / 2);
}

TEST(StreamWriteTest, WritesBuildADocument)
{
    Stream doc;
    doc.Write("Name", std::string("Mirrel"));
    doc.Write("Scale", 0.5f);
    doc.Write("Count", 3);
    // The unsigned value is written unchanged, with no wrap through int.
    doc.Write("Big", 4000000000u);
    doc.Write("On", true);
    doc.Write("Pos", Vec2{1, 2});
    doc.Write("Tint", Color{1, 0, 0, 1});
    doc.Write("Tags", std::vector<std::string>{"b", "a"});
    // WriteNull stores the string "NULL", as the dump below shows, not a JSON null.
    doc.WriteNull("Archetype");
    doc.Write("Count", 4); // replaces
    Stream first, second;
    // The appended element stays tied to the document, so writes made through first and second
    // after the append show up in "List".
    doc.AppendArrayElement("List", first);
    first.Write("Index", 0);
    doc.AppendArrayElement("List", second);
    second.Write("Index", 1);

    // The dump has two-space indents and sorted keys, and writes Vec2 and Color as arrays of
    // floats.
    EXPECT_EQ(doc.Dump(), R"({
  "Archetype": "NULL",
  "Big": 4000000000,
  "Count": 4,
  "List": [
    {
      "Index": 0
    },
    {
      "Index": 1
    }
  ],
  "Name": "Mirrel",
  "On": true,
  "Pos": [
    1.0,
    2.0
  ],
  "Scale": 0.5,
  "Tags": [
    "b",
    "a"
  ],
  "Tint": [
    1.0,
    0.0,
    0.0,
    1.0
  ]
})");
    Vec2 pos;
    Color tint;
    std::vector<std::string> tags;
    EXPECT_TRUE(doc.Read("Pos", pos) && doc.Read("Tint", tint) && doc.Read("Tags", tags));
    EXPECT_EQ(pos.y, 2.0f);
    EXPECT_EQ(tint.a, 1.0f);
    EXPECT_EQ(tags.size(), 2u);
}

TEST(StreamWriteTest, RefusedWritesAreLoggedNotThrown)
{
    Doc doc("{\"n\": 3, \"s\": \"text\"}");
    Stream number;
    ASSERT_TRUE(doc.stream.Read("n", number));
    LogCapture log;
    // Writing into a number view and appending onto a string are both refused and logged, not
    // thrown. The element stays invalid and the document is unchanged.
    number.Write("k", 1);              // into a number
    Stream element;
    doc.stream.AppendArrayElement("s", element); // onto a string
    element.Write("k", 1);
    EXPECT_FALSE(element.IsValid());
    EXPECT_NE(log.Text().find("[Stream]"), std::string::npos);
    EXPECT_EQ(doc.stream.Json()->dump(), R"({"n":3,"s":"text"})");

    Stream invalid("/nonexistent.json");
    invalid.Write("k", 1);
    // An invalid stream ignores writes and dumps as an empty string.
    EXPECT_EQ(invalid.Dump(), "");
}

TEST(StreamWriteTest, FilesKeepNonAsciiAndSurviveInvalidUtf8)
{
    TempFolder folder;
    Stream doc;
    doc.Write("Name", std::string("Grüße"));
    // The test expects the invalid byte \xFF to come back as U+FFFD (EF BF BD) while the other
    // text is kept.
    doc.Write("Broken", std::string("bad \xFF byte"));
    std::string path = folder.path + "/save.json";
    ASSERT_TRUE(doc.WriteToFile(path));
    Stream back(path);
    ASSERT_TRUE(back.IsValid());
    std::string name, broken;
    EXPECT_TRUE(back.Read("Name", name) && back.Read("Broken", broken));
    EXPECT_EQ(name, "Grüße");
    EXPECT_EQ(broken, "bad \xEF\xBF\xBD byte");

    LogCapture log;
    // WriteToFile reports a failure with false and a logged message instead of throwing.
    EXPECT_FALSE(doc.WriteToFile(folder.path + "/no/such/folder/save.json"));
    EXPECT_NE(log.Text().find("[Stream] Failed to write"), std::string::npos);
}
