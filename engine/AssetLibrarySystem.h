// AssetLibrarySystem: one system per asset class, mapping names to assets it owns. An asset is loaded
// on its first request with the class's static LoadAsset(name), which returns a new asset or null and
// logs its own failures; a failed name is tried again at every request.
//
// The asset class supplies:  static A* LoadAsset(const std::string& name);
// and may supply            static constexpr const char* TypeName = "...";   (else its class name)
// Read-only libraries take a const class: AssetLibrarySystem<const Mesh> is the one GetSystem finds.
#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "engine/BaseAsset.h"
#include "engine/BaseSystem.h"
#include "engine/TypeName.h"

namespace R37
{
namespace AssetLibraryDetail
{
template <typename A, typename = void>
struct HasTypeName : std::false_type
{
};
template <typename A>
struct HasTypeName<A, std::void_t<decltype(A::TypeName)>> : std::true_type
{
};

// The asset class's name without its namespace: "Mesh" for R37::Mesh.
template <typename A>
std::string AssetTypeName()
{
    using Plain = std::remove_cv_t<A>;
    if constexpr (HasTypeName<Plain>::value)
    {
        return Plain::TypeName;
    }
    else
    {
        std::string qualified = ReadableTypeName(typeid(Plain));
        size_t separator = qualified.rfind("::");
        return separator == std::string::npos ? qualified : qualified.substr(separator + 2);
    }
}
}

template <typename A>
class AssetLibrarySystem : public BaseSystem
{
public:
    AssetLibrarySystem() : BaseSystem("AssetLibrarySystem-" + AssetLibraryDetail::AssetTypeName<A>()) {}
    ~AssetLibrarySystem() override { DeleteAll(); }

    // The asset, loading it when the name has none yet; null when it cannot be loaded.
    A* GetAsset(const std::string& assetName)
    {
        auto found = assets.find(assetName);
        if (found != assets.end() && found->second)
            return found->second;
        A* loaded = std::remove_cv_t<A>::LoadAsset(assetName);
        assets[assetName] = loaded; // replaces the null of an earlier failure
        return loaded;
    }

    void Exit() override { DeleteAll(); }

    void DrawImGui() override
    {
        int position = 1;
        for (const auto& [assetName, asset] : assets)
            ImGui::Text("%2.i. %s", position++, assetName.c_str());
    }

    // Names held, loaded or failed: the content reload asks for each again after ForgetAssets.
    std::vector<std::string> GetAssetNames() const
    {
        std::vector<std::string> names;
        names.reserve(assets.size());
        for (const auto& entry : assets)
            names.push_back(entry.first);
        return names;
    }

    // Empties the map without deleting: objects of the running scene still point at the old assets.
    // They are kept aside and deleted with the rest at Exit.
    void ForgetAssets()
    {
        for (auto& entry : assets)
            if (entry.second)
                retired.push_back(entry.second);
        assets.clear();
    }

private:
    void DeleteAll()
    {
        for (auto& entry : assets)
            delete entry.second;
        assets.clear();
        for (A* asset : retired)
            delete asset;
        retired.clear();
    }

    std::unordered_map<std::string, A*> assets; // owned; null marks a name whose load failed
    std::vector<A*> retired;                    // owned; forgotten by a content reload
};
}
