// BaseAsset: the root of shared, read-only resources loaded by name and owned by their library.
#pragma once

#include <string>
#include <utility>

namespace R37
{
class BaseAsset
{
public:
    explicit BaseAsset(std::string assetName = "") : name(std::move(assetName)) {}
    // Virtual so a library deletes any asset through its base.
    virtual ~BaseAsset() = 0;

    std::string name; // the name it was requested by
};

inline BaseAsset::~BaseAsset() = default;
}
