// ZandrelScene: a developer test scene for a named-event listener, the restart and the time scale.
// Its listener registers at every start, so each restart adds one more (and one more printed line).
// Keys: R restart; P ten times faster until the next restart.
// Leaving it switches the inventory and goal systems off; both keep working, since nothing of theirs
// runs in the frame.
#pragma once

#include "engine/BaseScene.h"
#include "engine/EventListener.h"

namespace R37
{
class GenericEvent;

class ZandrelScene : public BaseScene, public EventListener
{
public:
    ZandrelScene();
    ~ZandrelScene() override;

    void Initialize() override;
    void Update(float dt) override;
    void Exit() override;

private:
    void TestListenFunction(GenericEvent* event);
};
}
