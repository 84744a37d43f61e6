// GoalUI: the goal panel. It shows who asks for the current goal (the "NPCIndicator" child copies the
// target's picture every frame) and one bar per sub goal, built at run time from "UI/Goal/BaseBar": the
// needed item's icon, a fill that eases toward the share of the need the inventory holds, and a check
// mark once it is full. The panel's "Background" child takes the picture and place given for the
// number of sub goals.
//
// A bar needs the children "Resource" (Sprite), "Bar" (Transform: the fill, full length = its scale x in
// the archetype) and "Check"; a missing one is skipped. Bars are built once and reused: a goal with
// fewer sub goals hides the rest.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class Object;
class SpriteSource;

class GoalUI : public BaseBehavior
{
public:
    struct Bar
    {
        float fill = 0.0f;        // shown progress, 0 to 1
        Object* object = nullptr; // not owned: a child of the panel, owned by the object manager
    };
    struct Background
    {
        Vec2 position;                       // "Position"
        const SpriteSource* sprite = nullptr; // "Sprite"; not owned, null when absent
    };

    GoalUI();
    // Copies the settings and backgrounds; the copy builds its own bars and finds its own children.
    GoalUI(const GoalUI& other);
    ~GoalUI() override;

    BaseComponent* Clone() const override { return new GoalUI(*this); }
    // "Bar Speed", "Bar Y Spacing", "Backgrounds" (appended to what is there).
    void Read(Stream& stream) override;
    void Write(Stream& stream) override;
    // Finds the indicator, builds the first bar and measures its fill.
    void Initialize() override;
    void Update(float dt) override;

    float barSpeed = 1.0f;     // rate at which a fill approaches its target, per second
    float barYSpacing = 1.0f;  // interface units between bars, downwards
    float fillCenterX = -1.0f; // the full fill's centre x, measured on the first bar
    float fillWidth = -1.0f;   // the full fill's length (its scale x), measured on the first bar
    Object* goalTarget = nullptr;   // not owned: the target seen last update, only compared
    Object* npcIndicator = nullptr; // not owned: the child "NPCIndicator"
    std::vector<Bar> bars;          // building order
    std::vector<Background> backgrounds; // entry k-1 for a goal of k sub goals (the last for more)
    // Icon sheets that failed to load: not asked for again while the panel lives (until the scene
    // changes), since the library would retry and log the failure every frame.
    std::set<std::string> failedIcons;

private:
    // False when the archetype cannot be made (logged by the factory) or the panel has no manager.
    bool BuildBar();
    // The sheet of an item's icon, or null; a name that failed once stays null.
    const SpriteSource* IconSheet(const std::string& sheetName);
    // The fill of a bar: grows from the left end of the full bar.
    void ShowFill(Object* bar, float fill) const;
};
}
