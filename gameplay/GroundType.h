// GroundType: which kind of ground its object stands on, from the tile under it in the "Ground" tile layer
// and a data file that types the tiles of each tile sheet. Each change sets the sound-engine switch
// "Terrain" on the object's first AudioEmitter, so footsteps follow the ground.
// Depends on the layer object "TilemapRender-Ground" in the object's own manager; without it, or off the
// layer, the ground is Invalid.
#pragma once

#include <map>
#include <string>

#include "engine/BaseComponent.h"

namespace R37
{
class GroundType : public BaseBehavior
{
public:
    enum Type : int
    {
        Invalid = 0,
        Dirt = 1,
        Flower = 2,
        Grass = 3,
        Stairs = 4,
        Stone = 5
    };

    GroundType();
    ~GroundType() override;

    BaseComponent* Clone() const override;
    void Read(Stream& stream) override;  // "Ground Type Info"
    void Write(Stream& stream) override;
    void Initialize() override;          // loads the ground-type file
    void Update(float dt) override;      // reports a change of ground

    // Reads the file into tileTypes; a missing or broken file is logged by the stream and adds nothing.
    void LoadGroundTypeInfo();
    // The type of the tile under the object now.
    Type GetCurrentGroundType() const;

    // Any letter case; anything but the five names is Invalid.
    static Type StringToGroundType(const std::string& text);
    static std::string GroundTypeToString(Type type);

    std::string groundTypeInfo; // path of the ground-type file, relative to the working directory
    // Tile sheet name -> tile index -> type; the first entry of a repeated sheet or index counts.
    std::map<std::string, std::map<unsigned int, Type>> tileTypes;
    // Grass, not Invalid: a walker that starts on grass sets nothing until the ground changes.
    Type currentType = Grass;
};
}
