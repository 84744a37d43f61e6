// WeatherAudio: lets the sound follow its object's Weather. The highest layer intensity drives
// "RAIN_INTENSITY" or "WIND_INTENSITY", the strongest layer sets the switch "WEATHER", and the "Weather"
// event plays while it rains. The switch names it reports go to standard output, not the log.
// Has no settings: nothing is read, written or shown.
#pragma once

#include <string>

#include "engine/BaseComponent.h"

namespace R37
{
class WeatherAudio : public BaseBehavior
{
public:
    enum WeatherType : int
    {
        None = 0,
        Rain = 1,
        Wind = 2
    };

    WeatherAudio();
    ~WeatherAudio() override;

    BaseComponent* Clone() const override;
    // Nothing without a Weather on the object.
    void Update(float dt) override;

    // Upper-cased: "RAIN" gives Rain, "WIND" Wind, anything else None.
    static WeatherType StringToWeatherType(const std::string& text);

    WeatherType weatherType = None; // last reported
    // Last sent; 10 is no weather intensity, so the first real one is always sent.
    float intensity = 10.0f;
    bool playing = false; // "Weather" last played rather than paused
};
}
