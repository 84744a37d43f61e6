// Small reading helpers the game's behaviours share: a list under a key, and an asset by name.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/Stream.h"

namespace R37
{
// A view of the array under key. Absent: false, silently. Present but not an array: false with the
// stream's failed-read message, since walking an object or a scalar would read its members as entries.
inline bool ReadArray(Stream& stream, const std::string& key, Stream& list)
{
    if (!stream.Read(key, list))
        return false;
    if (list.Json()->is_array())
        return true;
    Stream::LogError("[Stream] Failed to read in variable \"" + key + "\".\n");
    return false;
}

// The asset from its read-only library, loaded on first use; null without the library or the asset.
template <typename A>
const A* LookUpAsset(const std::string& assetName)
{
    auto* library = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<const A>>();
    return library ? library->GetAsset(assetName) : nullptr;
}

// As LookUpAsset, but "NULL", which the writers store for no asset, names nothing and is not looked up.
template <typename A>
const A* LookUpAssetUnlessNull(const std::string& assetName)
{
    return assetName == "NULL" ? nullptr : LookUpAsset<A>(assetName);
}

// What a writer stores so that its reader finds the same asset again: its name, or "NULL" for none.
template <typename A>
std::string AssetNameOrNull(const A* asset)
{
    return asset ? asset->name : std::string("NULL");
}
}
