// ContactSet: the objects touching one object, as the contact pass keeps them. A hashed set in one array
// (open addressing, linear probing, backward-shift deletion, power-of-two capacity), because the pass walks
// and asks every set each frame: a node-based set scattered its few elements over the heap, so every walk
// and look-up missed the cache, and every contact made or ended allocated or freed a node.
// Holds nothing and allocates nothing while empty. Order of iteration is unspecified and may change with
// any insertion or erasure; nothing may be inserted or erased while iterating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace R37
{
class Object;

class ContactSet
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Object*;
        using difference_type = std::ptrdiff_t;
        using pointer = Object* const*;
        using reference = Object* const&;

        const_iterator() = default;
        reference operator*() const { return *slot; }
        const_iterator& operator++()
        {
            ++slot;
            Skip();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return slot == other.slot; }
        bool operator!=(const const_iterator& other) const { return slot != other.slot; }

    private:
        friend class ContactSet;
        const_iterator(Object* const* slot_, Object* const* end_) : slot(slot_), end(end_) { Skip(); }
        void Skip()
        {
            while (slot != end && !*slot)
                ++slot;
        }
        Object* const* slot = nullptr;
        Object* const* end = nullptr;
    };
    using iterator = const_iterator;
    using value_type = Object*;
    using size_type = size_t;

    ContactSet() = default;
    ContactSet(std::initializer_list<Object*> objects); // nulls are skipped

    // True when it was not there yet; null is never held.
    bool insert(Object* object);
    // How many were removed: 0 or 1.
    size_t erase(const Object* object);
    size_t count(const Object* object) const { return Find(object) != kMissing ? 1 : 0; }
    bool contains(const Object* object) const { return Find(object) != kMissing; }
    size_t size() const { return used; }
    bool empty() const { return used == 0; }
    void clear(); // keeps the array for the next contacts
    // Asks the processor to start fetching the array, for a caller that will look here soon.
    void Prefetch() const
    {
        if (!slots.empty())
            __builtin_prefetch(slots.data());
    }

    const_iterator begin() const { return const_iterator(slots.data(), slots.data() + slots.size()); }
    const_iterator end() const { return const_iterator(slots.data() + slots.size(), slots.data() + slots.size()); }

    // The same objects, whatever the capacity or order.
    bool operator==(const ContactSet& other) const;
    bool operator!=(const ContactSet& other) const { return !(*this == other); }

private:
    static const size_t kMissing = SIZE_MAX;

    // Inline: the contact pass asks several times per pair.
    size_t Home(const Object* object) const
    {
        // Addresses share their low bits (alignment) and often their high ones (one heap): mixed so that
        // every bit counts before the mask keeps the low ones.
        uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdull;
        key ^= key >> 33;
        return static_cast<size_t>(key) & (slots.size() - 1);
    }
    size_t Find(const Object* object) const
    {
        if (used == 0 || !object)
            return kMissing;
        const size_t mask = slots.size() - 1;
        // Never full, so a free slot ends every probe.
        for (size_t i = Home(object);; i = (i + 1) & mask)
        {
            if (slots[i] == object)
                return i;
            if (!slots[i])
                return kMissing;
        }
    }
    void Grow();

    std::vector<Object*> slots; // null: free; empty or a power of two long, at most half full
    size_t used = 0;
};
}
