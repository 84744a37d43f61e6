// OnEventChangeScene: when its key arrives, forgets the game save and moves on to another scene (a new
// game from a menu, the end of the story). The switch itself happens at the scene system's next update.
#pragma once

#include <string>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"

namespace R37
{
class OnEventChangeScene : public BaseBehavior, public EventListener
{
public:
    OnEventChangeScene();
    ~OnEventChangeScene() override;

    void Read(Stream& stream) override; // "Key", "Scene"
    void Initialize() override;
    BaseComponent* Clone() const override;

    void OnGenericEvent(GenericEvent* event);

    std::string key = "NULL_KEY";
    std::string scene = "NULL_SCENE";
};
}
