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
    // Whether two filed slots' boxes may touch (always, when either has no finite box).
    bool MayTouch(uint32_t slot, uint32_t other) const;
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

    // A box as filed in one cell (28 bytes). The box is copied in so that a query reads its cells in order
    // instead of jumping to each candidate's entry; its first cell is kept because a pair is answered only in
    // the cell where the two boxes' overlap begins, which both boxes cover: each pair once, with no marks.
    // The box is kept as minX, minY, -maxX, -maxY: it overlaps a query's box exactly when each of the four
    // is at most the query's maxX, maxY, -minX, -minY, one comparison of four lanes (negation is exact).
    struct CellEntry
    {
        float box[4];
        uint32_t slot;
        int32_t x0, y0;
    };

    void File(uint32_t slot);
    void Unfile(uint32_t slot);
    void CellRange(const ColliderBounds& bounds, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;

    std::vector<Entry> entries;            // by slot
    std::vector<uint32_t> members;         // every filed slot, ascending (for unbounded queries)
    std::vector<std::vector<CellEntry>> cells; // row after row; kept between passes to spare allocations
    std::vector<uint32_t> found;           // a query's grid candidates; only grows, written past what it keeps
    std::vector<uint32_t> large;
    std::vector<uint32_t> unbounded;
    float originX = 0.0f, originY = 0.0f, cellSize = 1.0f;
    int32_t columns = 1, rows = 1;
};
}
