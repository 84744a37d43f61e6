// OrvelScene: a developer test scene for event listeners (filters, bound values, handlers without the
// message), random numbers, writing the scene to a file, saving and the camera. It prints to standard
// output, which shows on the debug console.
// Keys: F write "SerializedObjects/scene.json"; R reload archetypes and restart; G/H full screen on/off;
// U save, Y load; arrows move the camera, X/Z zoom, Q/E turn.
#pragma once

#include "engine/BaseMessage.h"
#include "engine/BaseScene.h"
#include "engine/EventListener.h"

namespace R37
{
class OrvelScene : public BaseScene, public EventListener
{
public:
    struct AMessage : BaseMessage
    {
        AMessage(int number, SenderAddress from = nullptr) : BaseMessage(from), value(number) {}
        int value;
    };
    struct BMessage : BaseMessage
    {
        BMessage(int number, SenderAddress from = nullptr) : BaseMessage(from), value(number) {}
        int value;
    };

    OrvelScene();
    ~OrvelScene() override;

    // Listeners are registered here, so they outlive restarts.
    void Load() override;
    void Initialize() override;
    void Update(float dt) override;
    void Render() override;

private:
    void Func1(AMessage* message);
    void Func3(BMessage* message);
    bool Func3A(AMessage* message);
    void Func4();
    void Func5(AMessage* message, float extra);
    void Func6(float extra);
    void PrintRandomSamples();
};
}
