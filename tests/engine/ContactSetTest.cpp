// The contact set against std::set as the reference: scripted and random interleavings of inserts and
// erases (many inside probe runs once the set holds a few dozen), growth, iteration and equality.
#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ContactSet.h"
#include "engine/Object.h"

using namespace R37;

namespace
{
struct Pool
{
    std::vector<std::unique_ptr<Object>> objects;
    explicit Pool(int count)
    {
        for (int i = 0; i < count; ++i)
            objects.push_back(std::make_unique<Object>("O" + std::to_string(i)));
    }
    Object* operator[](int i) const { return objects[static_cast<size_t>(i)].get(); }
};

// Every element once, nothing else, and every look-up agreeing with the reference.
void ExpectSame(const ContactSet& set, const std::set<Object*>& reference, const Pool& pool, const std::string& where)
{
    std::vector<Object*> seen(set.begin(), set.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, std::vector<Object*>(reference.begin(), reference.end())) << where;
    EXPECT_EQ(set.size(), reference.size()) << where;
    EXPECT_EQ(set.empty(), reference.empty()) << where;
    for (const auto& object : pool.objects)
        ASSERT_EQ(set.count(object.get()), reference.count(object.get())) << where << " " << object->name;
}

// "+N" inserts object N, "-N" erases it; each step's answer must match the reference's.
void RunScript(const std::string& script, ContactSet& set, std::set<Object*>& reference, const Pool& pool)
{
    std::istringstream steps(script);
    std::string step;
    while (steps >> step)
    {
        Object* object = pool[std::stoi(step.substr(1))];
        if (step[0] == '+')
            ASSERT_EQ(set.insert(object), reference.insert(object).second) << step;
        else
            ASSERT_EQ(set.erase(object), reference.erase(object)) << step;
        ExpectSame(set, reference, pool, script + " after " + step);
    }
}

std::string Range(char sign, int first, int last, int stride = 1)
{
    std::string script;
    for (int i = first; stride > 0 ? i <= last : i >= last; i += stride)
        script += sign + std::to_string(i) + " ";
    return script;
}
}

TEST(ContactSetTest, ScriptsMatchAReferenceSet)
{
    const Pool pool(64);
    const std::string scripts[] = {
        "+0 +0",                 // a second insert changes nothing
        "-3 +3 -4 -3 -3",        // erasing what is not there
        "+1 +2 +3 -2 +2 -1 -3 -2",
        Range('+', 0, 40),       // grows several times
        Range('+', 0, 40) + Range('-', 0, 40, 2) + Range('+', 0, 40, 4), // holes all through the probe runs
        Range('+', 0, 63) + Range('-', 63, 0, -1),                       // emptied from the back
        Range('+', 0, 20) + Range('-', 0, 20) + Range('+', 21, 30),      // reused after emptying
    };
    for (const std::string& script : scripts)
    {
        ContactSet set;
        std::set<Object*> reference;
        RunScript(script, set, reference, pool);
    }
}

TEST(ContactSetTest, RandomInterleavingsMatchAReferenceSet)
{
    // A small pool churned hard: the set keeps a few dozen members, so most erases sit inside probe runs.
    const Pool pool(48);
    std::mt19937 random(5);
    ContactSet set;
    std::set<Object*> reference;
    for (int step = 0; step < 4000; ++step)
    {
        Object* object = pool[std::uniform_int_distribution<int>(0, 47)(random)];
        if (random() % 2)
            ASSERT_EQ(set.insert(object), reference.insert(object).second) << "step " << step;
        else
            ASSERT_EQ(set.erase(object), reference.erase(object)) << "step " << step;
        if (step % 50 == 0)
            ExpectSame(set, reference, pool, "step " + std::to_string(step));
    }
    ExpectSame(set, reference, pool, "end");
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
}

TEST(ContactSetTest, EqualityIgnoresOrderAndCapacity)
{
    const Pool pool(40);
    ContactSet grown;
    for (int i = 0; i < 40; ++i)
        grown.insert(pool[i]);
    for (int i = 2; i < 40; ++i)
        grown.erase(pool[i]);

    EXPECT_EQ(grown, (ContactSet{pool[1], pool[0]}));
    EXPECT_NE(grown, (ContactSet{pool[0]}));
    EXPECT_NE(grown, (ContactSet{pool[0], pool[2]}));
    EXPECT_EQ(ContactSet{}, ContactSet{});
    EXPECT_EQ((ContactSet{pool[3], pool[3], nullptr}), (ContactSet{pool[3]})) << "duplicates and null are dropped";
    grown.clear();
    EXPECT_EQ(grown, ContactSet{});
    ContactSet copy = ContactSet{pool[5], pool[6]};
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_TRUE(copy.contains(pool[6]));
}
