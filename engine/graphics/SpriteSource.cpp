/*
 * Loads a sprite sheet. LoadAsset checks the name, has the graphics back end load the image under
 * Assets/Sprites/, wraps the texture in a new SpriteSource, and reads the grid size from a sidecar
 * JSON file when one opens.
 */
#include "engine/graphics/SpriteSource.h"

#include <filesystem>

#include "engine/DataName.h"
#include "engine/EngineCore.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/graphics/GraphicsSystem.h"

namespace R37
{
SpriteSource::~SpriteSource()
{
    // The owned Texture's destructor frees its GPU side.
    delete texture;
}

std::string SpriteSource::SidecarPath(const std::string& imagePath)
{
    // Only the file name's extension changes: a dot in a folder name is not an extension.
    std::filesystem::path path(imagePath);
    path.replace_extension(".json");
    return path.string();
}

SpriteSource* SpriteSource::LoadAsset(const std::string& name)
{
    // A rejected name gives null before any load is tried.
    if (!AcceptDataName(name, "SpriteSource", "sprite source", "Assets/Sprites/"))
        return nullptr;
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    const std::string path = "Assets/Sprites/" + name;
    Texture* texture = nullptr;
    // Without a graphics system there is no texture, and the same failure message as a failed load
    // is traced.
    if (graphics)
        texture = graphics->d3d.LoadTexture(path);
    else
        Trace(2) << "[D3DInterface] Failed to load texture at path \"" << path << "\".\n";
    if (!texture)
        return nullptr;
    SpriteSource* source = new SpriteSource(name);
    source->texture = texture;
    // For example, "Assets/Sprites/hero.png" is paired with "Assets/Sprites/hero.json".
    Stream sidecar(SidecarPath(path));
    if (sidecar.IsValid())
        source->ReadSidecar(sidecar);
    return source;
}

void SpriteSource::ReadSidecar(Stream& stream)
{
    stream.Read("Columns", columns);
    stream.Read("Rows", rows);
    // Columns 0 with rows 4 becomes a 1 x 4 grid, with one warning covering both values.
    if (columns < 1 || rows < 1)
    {
        Trace(2) << "[SpriteSource] \"Columns\" and \"Rows\" of sprite sheet \"" << name
                 << "\" must be at least 1; read as 1.\n";
        columns = columns < 1 ? 1 : columns;
        rows = rows < 1 ? 1 : rows;
    }
}
}
