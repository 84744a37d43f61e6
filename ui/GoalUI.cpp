/*
 * Drives the goal panel from the GoalSystem's current goal every frame. Initialize builds the
 * first bar from the archetype and measures its fill. Update adds bars until there is one per sub
 * goal, eases each fill toward the share of the need the inventory holds, and hides bars it does
 * not need. It also places the background chosen by the sub goal count. fillCenterX and fillWidth
 * are measured once in Initialize, and ShowFill uses them for every bar.
 */
#include "ui/GoalUI.h"

#include <algorithm>
#include <string>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/DataLookups.h"
#include "gameplay/GoalSystem.h"
#include "gameplay/ResourceInventorySystem.h"
#include "ui/BarEffects.h"

namespace R37
{
namespace
{
// A fill above this counts as full.
constexpr double kFull = 0.99;

void SetEnabled(Object* object, bool on)
{
    if (object)
        object->enabled = on;
}

Object* Child(Object* object, const std::string& childName)
{
    return object ? object->GetChild(childName) : nullptr;
}

const SpriteSource* ReadSheet(Stream& stream, const std::string& key)
{
    std::string sheetName;
    // A missing key, an empty name or "NULL" all mean no sprite, and the asset library is not
    // asked.
    if (!stream.Read(key, sheetName) || sheetName.empty() || sheetName == "NULL")
        return nullptr;
    return LookUpAsset<SpriteSource>(sheetName);
}

// count / needed, at most 1. Nothing needed is full whatever the count: a need of 0 would otherwise
// divide a negative count into minus infinity and the fill would never recover.
float TargetFill(int32_t count, int32_t needed)
{
    if (needed <= 0)
        return 1.0f;
    const double share = static_cast<double>(count) / static_cast<double>(needed);
    // Only the top is clamped: 3 of 4 gives 0.75, 6 of 4 gives 1, and a negative count gives a
    // negative fill.
    return share < 1.0 ? static_cast<float>(share) : 1.0f;
}
}

GoalUI::GoalUI() : BaseBehavior("GoalUI") {}

GoalUI::GoalUI(const GoalUI& other)
    : BaseBehavior(other), barSpeed(other.barSpeed), barYSpacing(other.barYSpacing), fillCenterX(other.fillCenterX),
      fillWidth(other.fillWidth), backgrounds(other.backgrounds)
{
}

GoalUI::~GoalUI() = default;

void GoalUI::Read(Stream& stream)
{
    stream.Read("Bar Speed", barSpeed);
    stream.Read("Bar Y Spacing", barYSpacing);
    Stream list;
    // Without a "Backgrounds" array the list already held is kept; with one, entries are appended,
    // so reading twice gives each entry twice.
    if (!ReadArray(stream, "Backgrounds", list))
        return;
    for (Stream& element : list)
    {
        Background background;
        background.sprite = ReadSheet(element, "Sprite");
        element.Read("Position", background.position);
        backgrounds.push_back(background);
    }
}

void GoalUI::Write(Stream& stream)
{
    stream.Write("Bar Speed", barSpeed);
    stream.Write("Bar Y Spacing", barYSpacing);
    // Entries are written in list order, the order Read appends them in, so entry k-1 still pairs
    // with k sub goals.
    for (const Background& background : backgrounds)
    {
        Stream element;
        stream.AppendArrayElement("Backgrounds", element);
        if (background.sprite)
            element.Write("Sprite", background.sprite->name);
        else
            element.WriteNull("Sprite");
        element.Write("Position", background.position);
    }
}

void GoalUI::Initialize()
{
    Object* panel = GetOwner();
    npcIndicator = Child(panel, "NPCIndicator");
    // Without a first bar there is nothing to measure, and fillCenterX and fillWidth stay at -1.
    if (!BuildBar())
        return;

    Object* fill = Child(bars.front().object, "Bar");
    Transform* transform = fill ? fill->GetComponent<Transform>() : nullptr;
    if (!transform)
        return;
    // The archetype's fill is drawn full, and its centre and length become the reference for every
    // bar. It is then shrunk to zero length at its left end: centre 0 and width 4 put it at x -2
    // with scale 0.
    fillCenterX = transform->translation.x;
    fillWidth = transform->scale.x;
    transform->translation = Vec2{fillCenterX - fillWidth * 0.5f, 0.0f};
    transform->scale.x = 0.0f;
    transform->isDirty = true;
}

void GoalUI::Update(float dt)
{
    EngineCore& engine = EngineCore::GetInstance();
    GoalSystem* goals = engine.GetSystem<GoalSystem>();
    if (!goals)
        return;
    const Goal& goal = goals->currentGoal;

    // A new goal (or none): its bars grow from empty.
    if (goal.target != goalTarget)
    {
        goalTarget = goal.target;
        for (Bar& bar : bars)
            bar.fill = 0.0f;
    }

    // A target without a Sprite has no face to show: the portrait is hidden rather than left with
    // whatever it showed last (or an untextured square).
    Sprite* source = goalTarget ? goalTarget->GetComponent<Sprite>() : nullptr;
    SetEnabled(npcIndicator, source != nullptr);
    if (source)
    {
        // Every frame, so the picture follows the target's animation.
        Sprite* shown = npcIndicator ? npcIndicator->GetComponent<Sprite>() : nullptr;
        if (shown)
            shown->spriteSource = source->spriteSource;
    }

    const size_t subGoalCount = goal.subGoals.size();
    // Bars are only ever added. If one cannot be built, this update stops before touching any bar,
    // and the next update tries again.
    while (bars.size() < subGoalCount)
        if (!BuildBar())
            return;

    ResourceInventorySystem* inventory = engine.GetSystem<ResourceInventorySystem>();
    for (size_t i = 0; i < subGoalCount; ++i)
    {
        const SubGoal& subGoal = goal.subGoals[i];
        Bar& bar = bars[i];

        // The stored names are upper case; the goal's are as written in the data.
        InventoryItem item;
        // Without an inventory the item keeps its default values.
        if (inventory)
            item = inventory->GetItem(ResourceInventorySystem::ToUpper(subGoal.itemName));
        Object* resource = Child(bar.object, "Resource");
        if (Sprite* icon = resource ? resource->GetComponent<Sprite>() : nullptr)
            icon->spriteSource = IconSheet(item.spriteName);

        const float target = TargetFill(item.count, subGoal.itemsNeeded);
        const float oldFill = bar.fill;
        // Moves a share dt * barSpeed of the gap: a fill of 0.5 with target 1, barSpeed 2 and dt
        // 0.1 becomes 0.6. A step above 1 overshoots the target.
        const float newFill = oldFill + dt * barSpeed * (target - oldFill);
        Object* check = Child(bar.object, "Check");
        // The finish combo plays only on the update that crosses kFull upward, so a bar that stays
        // full does not replay it. The check mark follows the fill each frame.
        if (static_cast<double>(newFill) > kFull)
        {
            if (static_cast<double>(oldFill) < kFull)
                if (BarEffects* effects = bar.object->GetComponent<BarEffects>())
                    effects->finishCombo.Play();
            SetEnabled(check, true);
        }
        else
        {
            SetEnabled(check, false);
        }

        bar.fill = newFill;
        ShowFill(bar.object, newFill);
        bar.object->enabled = true;
    }
    // Bars left over from a goal with more sub goals stay built but hidden.
    for (size_t i = subGoalCount; i < bars.size(); ++i)
        bars[i].object->enabled = false;

    Object* background = Child(GetOwner(), "Background");
    if (subGoalCount == 0 || backgrounds.empty() || !background)
        return;
    // subGoalCount is at least 1 here. With 2 sub goals and 3 backgrounds entry 1 is used; with 5
    // sub goals it is entry 2, the last.
    const Background& chosen = backgrounds[std::min(subGoalCount, backgrounds.size()) - 1];
    if (Transform* transform = background->GetComponent<Transform>())
    {
        transform->translation = chosen.position;
        transform->isDirty = true;
    }
    if (Sprite* sprite = background->GetComponent<Sprite>())
        sprite->spriteSource = chosen.sprite;
}

bool GoalUI::BuildBar()
{
    Object* panel = GetOwner();
    // A bar is only built for a panel owned by an ObjectManager.
    auto* manager = panel ? dynamic_cast<ObjectManager*>(panel->owner) : nullptr;
    ObjectFactorySystem* factory = EngineCore::GetInstance().GetSystem<ObjectFactorySystem>();
    if (!manager || !factory)
        return false;
    Object* bar = factory->MakeObject("UI/Goal/BaseBar");
    if (!bar)
        return false;
    // Linked to the panel as parent and child before it is handed to the manager, so Child lookups
    // from the panel find it.
    bar->parent = panel;
    panel->children.push_back(bar);
    manager->AddObject(bar);
    bars.push_back(Bar{0.0f, bar});

    if (Transform* transform = bar->GetComponent<Transform>())
    {
        // Each bar sits one spacing below the one before: the third bar (size 3) moves down by 2 *
        // barYSpacing from the archetype's y.
        transform->translation.y -= static_cast<float>(bars.size() - 1) * barYSpacing;
        transform->isDirty = true;
    }
    return true;
}

const SpriteSource* GoalUI::IconSheet(const std::string& sheetName)
{
    // A name that failed once returns null without another lookup. A found sheet is looked up
    // again on every call.
    if (failedIcons.count(sheetName))
        return nullptr;
    const SpriteSource* sheet = LookUpAsset<SpriteSource>(sheetName);
    if (!sheet)
        failedIcons.insert(sheetName);
    return sheet;
}

void GoalUI::ShowFill(Object* bar, float fill) const
{
    Object* fillObject = Child(bar, "Bar");
    Transform* transform = fillObject ? fillObject->GetComponent<Transform>() : nullptr;
    if (!transform)
        return;
    // Keeps the left end fixed at fillCenterX - fillWidth / 2: with centre 0 and width 4, a fill
    // of 0.5 gives x -1 and scale 2, a bar spanning -2 to 0.
    transform->translation.x = fillCenterX - fillWidth * 0.5f + fill * fillWidth * 0.5f;
    transform->scale.x = fillWidth * fill;
    transform->isDirty = true;
}
}
