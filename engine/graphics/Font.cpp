/*
 * Makes a font asset and loads its sprite font through the running graphics system. The asset is
 * returned even when the name is refused or there is no graphics system; its font then stays null.
 */
#include "engine/graphics/Font.h"

#include "engine/DataName.h"
#include "engine/EngineCore.h"
#include "engine/TraceSystem.h"
#include "engine/graphics/GraphicsSystem.h"

namespace R37
{
Font::~Font()
{
    delete font;
}

Font* Font::LoadAsset(const std::string& name)
{
    Font* asset = new Font(name);
    if (!AcceptDataName(name, "Font", "font", "Assets/Fonts/"))
        return asset; // as for a missing file: the asset exists and draws nothing
    const std::string path = "Assets/Fonts/" + name + ".spritefont";
    // Without a graphics system there is nothing to load with, so only a trace is written.
    if (GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>())
        asset->font = graphics->d3d.LoadFont(path);
    else
        Trace(2) << "[D3DInterface] Failed to load font at path \"" << path << "\".\n";
    return asset;
}
}
