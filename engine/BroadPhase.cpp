#include "engine/BroadPhase.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace R37
{
namespace
{
// A box covering more cells than this is kept beside the grid: a wall the size of the map would otherwise
// be filed in every cell and meet every query there.
const int32_t kMaxCellsPerBox = 16;

bool Overlap(const ColliderBounds& a, const ColliderBounds& b)
{
    // Bitwise: all four compared without branches.
    return (a.minX <= b.maxX) & (b.minX <= a.maxX) & (a.minY <= b.maxY) & (b.minY <= a.maxY);
}

// A filed box (see CellEntry) against a query's maxX, maxY, -minX, -minY: Overlap's four comparisons.
bool WithinKey(const float box[4], const float key[4])
{
#if defined(__SSE__) || defined(_M_X64)
    return _mm_movemask_ps(_mm_cmple_ps(_mm_loadu_ps(box), _mm_loadu_ps(key))) == 0xF;
#else
    return (box[0] <= key[0]) & (box[1] <= key[1]) & (box[2] <= key[2]) & (box[3] <= key[3]);
#endif
}

bool Same(const ColliderBounds& a, const ColliderBounds& b)
{
    return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}

int32_t CellOf(float value, float origin, float size, int32_t count)
{
    // Clamped before the conversion: a box far outside the grid lands in its border cells.
    const float cell = std::floor((value - origin) / size);
    return static_cast<int32_t>(std::clamp(cell, 0.0f, static_cast<float>(count - 1)));
}

void EraseValue(std::vector<uint32_t>& list, uint32_t value)
{
    auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end())
        list.erase(found);
}
}

void BroadPhase::Begin(size_t slotCount)
{
    entries.assign(slotCount, Entry{});
    members.clear();
    large.clear();
    unbounded.clear();
}

void BroadPhase::Add(uint32_t slot, const ColliderBounds* bounds)
{
    Entry& entry = entries[slot];
    entry.kind = bounds ? Kind::Grid : Kind::Unbounded;
    if (bounds)
        entry.bounds = *bounds;
    members.push_back(slot);
}

void BroadPhase::Build()
{
    // Cells twice the mean box, over the extent of every box, but never many more cells than boxes.
    double extentSum = 0.0;
    size_t boxes = 0;
    ColliderBounds all{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (uint32_t slot : members)
    {
        const Entry& entry = entries[slot];
        if (entry.kind != Kind::Grid)
            continue;
        const ColliderBounds& b = entry.bounds;
        extentSum += std::max(b.maxX - b.minX, b.maxY - b.minY);
        ++boxes;
        all.minX = std::min(all.minX, b.minX);
        all.minY = std::min(all.minY, b.minY);
        all.maxX = std::max(all.maxX, b.maxX);
        all.maxY = std::max(all.maxY, b.maxY);
    }
    originX = 0.0f;
    originY = 0.0f;
    cellSize = 1.0f;
    columns = 1;
    rows = 1;
    if (boxes > 0)
    {
        const double width = static_cast<double>(all.maxX) - all.minX;
        const double height = static_cast<double>(all.maxY) - all.minY;
        double size = 2.0 * extentSum / static_cast<double>(boxes);
        const double maxCells = 4.0 * static_cast<double>(boxes) + 64.0;
        if (!(size > 0.0))
            size = std::max(width, height) / std::sqrt(maxCells) + 1.0;
        if ((width / size + 1.0) * (height / size + 1.0) > maxCells)
            size = std::max(size, std::sqrt(width * height / maxCells) + std::max(width, height) / maxCells);
        if (std::isfinite(size) && size > 0.0)
        {
            originX = all.minX;
            originY = all.minY;
            cellSize = static_cast<float>(size);
            columns = static_cast<int32_t>(std::min(width / size + 1.0, maxCells));
            rows = static_cast<int32_t>(std::min(height / size + 1.0, maxCells / columns));
            columns = std::max(columns, 1);
            rows = std::max(rows, 1);
        }
    }
    const size_t cellCount = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    if (cells.size() < cellCount)
        cells.resize(cellCount);
    for (size_t i = 0; i < cellCount; ++i)
        cells[i].clear();
    for (uint32_t slot : members)
        File(slot);
}

bool BroadPhase::Matches(uint32_t slot, const ColliderBounds* bounds) const
{
    if (!Contains(slot))
        return false;
    const Entry& entry = entries[slot];
    if (!bounds)
        return entry.kind == Kind::Unbounded;
    return entry.kind != Kind::Unbounded && Same(entry.bounds, *bounds);
}

bool BroadPhase::MayTouch(uint32_t slot, uint32_t other) const
{
    if (!Contains(slot) || !Contains(other))
        return false;
    const Entry& a = entries[slot];
    const Entry& b = entries[other];
    return a.kind == Kind::Unbounded || b.kind == Kind::Unbounded || Overlap(a.bounds, b.bounds);
}

void BroadPhase::Update(uint32_t slot, const ColliderBounds* bounds)
{
    if (slot >= entries.size())
        return;
    Entry& entry = entries[slot];
    if (entry.kind == Kind::Absent)
        members.insert(std::lower_bound(members.begin(), members.end(), slot), slot);
    else
        Unfile(slot);
    entry.kind = bounds ? Kind::Grid : Kind::Unbounded;
    if (bounds)
        entry.bounds = *bounds;
    ++entry.version;
    File(slot);
}

void BroadPhase::CellRange(const ColliderBounds& b, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const
{
    x0 = CellOf(b.minX, originX, cellSize, columns);
    x1 = CellOf(b.maxX, originX, cellSize, columns);
    y0 = CellOf(b.minY, originY, cellSize, rows);
    y1 = CellOf(b.maxY, originY, cellSize, rows);
}

void BroadPhase::File(uint32_t slot)
{
    Entry& entry = entries[slot];
    if (entry.kind == Kind::Unbounded)
    {
        unbounded.push_back(slot);
        return;
    }
    CellRange(entry.bounds, entry.x0, entry.y0, entry.x1, entry.y1);
    if ((entry.x1 - entry.x0 + 1) * (entry.y1 - entry.y0 + 1) > kMaxCellsPerBox)
    {
        entry.kind = Kind::Large;
        large.push_back(slot);
        return;
    }
    entry.kind = Kind::Grid;
    // Each cell stays in ascending slot order (a build files slots in order; a re-filed one is slotted in),
    // so a query stops at the first slot it must not answer.
    const ColliderBounds& b = entry.bounds;
    const CellEntry filed{{b.minX, b.minY, -b.maxX, -b.maxY}, slot, entry.x0, entry.y0};
    for (int32_t y = entry.y0; y <= entry.y1; ++y)
        for (int32_t x = entry.x0; x <= entry.x1; ++x)
        {
            std::vector<CellEntry>& cell =
                cells[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)];
            if (cell.empty() || cell.back().slot < slot)
                cell.push_back(filed);
            else
                cell.insert(std::upper_bound(cell.begin(), cell.end(), slot,
                                             [](uint32_t value, const CellEntry& e) { return value < e.slot; }),
                            filed);
        }
}

void BroadPhase::Unfile(uint32_t slot)
{
    const Entry& entry = entries[slot];
    if (entry.kind == Kind::Unbounded)
        EraseValue(unbounded, slot);
    else if (entry.kind == Kind::Large)
        EraseValue(large, slot);
    else if (entry.kind == Kind::Grid)
        for (int32_t y = entry.y0; y <= entry.y1; ++y)
            for (int32_t x = entry.x0; x <= entry.x1; ++x)
            {
                std::vector<CellEntry>& cell =
                    cells[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)];
                auto found = std::find_if(cell.begin(), cell.end(), [slot](const CellEntry& e) { return e.slot == slot; });
                if (found != cell.end())
                    cell.erase(found);
            }
}

void BroadPhase::Query(uint32_t slot, uint32_t after, std::vector<uint32_t>& out)
{
    // Every list below holds a slot at most once and no slot sits in two of them, so nothing is answered
    // twice within one query.
    if (!Contains(slot))
        return;
    const Entry& self = entries[slot];
    if (self.kind == Kind::Unbounded)
    {
        auto first = std::upper_bound(members.begin(), members.end(), after);
        for (auto it = first; it != members.end(); ++it)
            if (*it != slot)
                out.push_back(*it);
        return;
    }

    int32_t x0, y0, x1, y1;
    CellRange(self.bounds, x0, y0, x1, y1);
    const size_t cellsToVisit = static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(y1 - y0 + 1);
    // Members ascend and are unique, so there are at least that many after `after` exactly when the one
    // that many from the end is: no search for the common answer.
    if (members.size() < cellsToVisit || members[members.size() - cellsToVisit] <= after)
    {
        auto first = std::upper_bound(members.begin(), members.end(), after);
        // Cheaper to look at every later box than at the cells.
        for (auto it = first; it != members.end(); ++it)
        {
            const Entry& other = entries[*it];
            if (*it != slot && (other.kind == Kind::Unbounded || Overlap(self.bounds, other.bounds)))
                out.push_back(*it);
        }
        return;
    }
    const ColliderBounds box = self.bounds;
    const float key[4] = {box.maxX, box.maxY, -box.minX, -box.minY};
    size_t kept = 0;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
        {
            // From the back, down to the first slot not after `after`. Every candidate is written and kept
            // or not by its test, without a branch: which boxes touch is too random to predict.
            const std::vector<CellEntry>& cell =
                cells[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)];
            if (found.size() < kept + cell.size())
                found.resize(2 * (kept + cell.size()));
            uint32_t* write = found.data();
            for (auto it = cell.rbegin(); it != cell.rend() && it->slot > after; ++it)
            {
                write[kept] = it->slot;
                kept += static_cast<size_t>(it->slot != slot) & static_cast<size_t>(WithinKey(it->box, key)) &
                        static_cast<size_t>(std::max(it->x0, x0) == x) & static_cast<size_t>(std::max(it->y0, y0) == y);
            }
        }
    out.insert(out.end(), found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept));
    for (uint32_t other : large)
        if (other > after && other != slot && Overlap(box, entries[other].bounds))
            out.push_back(other);
    for (uint32_t other : unbounded)
        if (other > after && other != slot)
            out.push_back(other);
}
}
