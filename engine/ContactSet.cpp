#include "engine/ContactSet.h"

#include <algorithm>

namespace R37
{
namespace
{
// Room for a few contacts before the first growth: most objects touch one or two others at a time.
const size_t kFirstCapacity = 8;
}

ContactSet::ContactSet(std::initializer_list<Object*> objects)
{
    for (Object* object : objects)
        insert(object);
}

bool ContactSet::insert(Object* object)
{
    if (!object || Find(object) != kMissing)
        return false;
    if ((used + 1) * 2 > slots.size())
        Grow();
    const size_t mask = slots.size() - 1;
    size_t i = Home(object);
    while (slots[i])
        i = (i + 1) & mask;
    slots[i] = object;
    ++used;
    return true;
}

size_t ContactSet::erase(const Object* object)
{
    size_t hole = Find(object);
    if (hole == kMissing)
        return 0;
    // Backward shift: each later member of the probe run moves into the hole unless that would put it
    // before its home slot, so every probe still finds its element without tombstones.
    const size_t mask = slots.size() - 1;
    for (size_t i = (hole + 1) & mask; slots[i]; i = (i + 1) & mask)
    {
        const size_t home = Home(slots[i]);
        if (((i - home) & mask) >= ((i - hole) & mask))
        {
            slots[hole] = slots[i];
            hole = i;
        }
    }
    slots[hole] = nullptr;
    --used;
    return 1;
}

void ContactSet::clear()
{
    std::fill(slots.begin(), slots.end(), nullptr);
    used = 0;
}

bool ContactSet::operator==(const ContactSet& other) const
{
    if (used != other.used)
        return false;
    for (Object* object : *this)
        if (!other.contains(object))
            return false;
    return true;
}

void ContactSet::Grow()
{
    std::vector<Object*> old(slots.empty() ? kFirstCapacity : slots.size() * 2, nullptr);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (Object* object : old)
    {
        if (!object)
            continue;
        size_t i = Home(object);
        while (slots[i])
            i = (i + 1) & mask;
        slots[i] = object;
    }
}
}
