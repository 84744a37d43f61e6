// BroadPhase: which colliders can touch, so the contact pass tests only those pairs. A uniform grid over the
// colliders' boxes, rebuilt every pass. Slots are the objects' places in their manager's list; a query
// answers only slots after a given one, since the pass asks each pair once, from its earlier object.
// Colliders without a finite box (the tile map, shapes that do not say) are candidates for every query;
// boxes that would cover many cells (a huge wall) sit in a short list beside the grid instead of in it.
// Chosen over sort-and-sweep: a collider that moves during the pass is re-filed in O(1) cells.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/BaseCollider.h"

namespace R37
{
class BroadPhase
{
public:
    // Sizes the grid for the slots given their boxes; slots not added are not candidates.
    void Begin(size_t slotCount);
    void Add(uint32_t slot, const ColliderBounds* bounds); // null: no finite box
    void Build();
    // After a collider moved or joined during the pass.
    void Update(uint32_t slot, const ColliderBounds* bounds);
    bool Contains(uint32_t slot) const { return slot < entries.size() && entries[slot].kind != Kind::Absent; }
    // Counts the slot's updates: a changed count means its box changed since the caller looked.
    uint32_t Version(uint32_t slot) const { return slot < entries.size() ? entries[slot].version : 0; }
    // True when the slot is filed with exactly these bounds (or, for null, as unbounded).
    bool Matches(uint32_t slot, const ColliderBounds* bounds) const;
    // Appends, unsorted and each once, the slots after `after` whose boxes may touch the slot's own.
    void Query(uint32_t slot, uint32_t after, std::vector<uint32_t>& out);

private:
    enum class Kind : uint8_t
    {
        Absent,
        Grid,
        Large,
        Unbounded
    };
    struct Entry // 40 bytes
    {
        ColliderBounds bounds;
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; // cell range, inclusive, while in the grid
        uint32_t version = 0;
        Kind kind = Kind::Absent;
    };

    void File(uint32_t slot);
    void Unfile(uint32_t slot);
    void CellRange(const ColliderBounds& bounds, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
    bool Take(uint32_t slot, uint32_t after); // not yet answered in this query, and after `after`

    std::vector<Entry> entries;            // by slot
    std::vector<uint32_t> members;         // every filed slot, ascending (for unbounded queries)
    std::vector<std::vector<uint32_t>> cells; // row after row; kept between passes to spare allocations
    std::vector<uint32_t> large;
    std::vector<uint32_t> unbounded;
    std::vector<uint32_t> stamps;          // by slot: the query that last answered it
    uint32_t stamp = 0;
    float originX = 0.0f, originY = 0.0f, cellSize = 1.0f;
    int32_t columns = 1, rows = 1;
};
}
