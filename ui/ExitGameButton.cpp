/*
 * Arms a countdown when the button is used and, once the "Delay" countdown runs out in Update,
 * clears the engine's enabled flag.
 */
#include "ui/ExitGameButton.h"

#include "engine/EngineCore.h"
#include "engine/Stream.h"

namespace R37
{
ExitGameButton::ExitGameButton() : BaseButtonEffect("ExitGameButton") {}

ExitGameButton::~ExitGameButton() = default;

void ExitGameButton::Read(Stream& stream)
{
    stream.Read("Delay", delay);
}

void ExitGameButton::Write(Stream& stream)
{
    stream.Write("Delay", delay);
}

void ExitGameButton::OnInteract()
{
    // A second interaction before the countdown ends restarts it from the full delay.
    delayTimer = delay;
}

void ExitGameButton::Update(float dt)
{
    if (CountDownButtonDelay(delayTimer, dt))
        EngineCore::GetInstance().enabled = false;
}
}
