/*
 * Follows the owner's Weather each update: a change in its highest intensity is sent, scaled by
 * 10, to the sound parameter of the weather last reported, and a change in its strongest layer
 * sets the emitter's "WEATHER" switch and plays or pauses the "Weather" event.
 */
#include "gameplay/WeatherAudio.h"

#include <algorithm>
#include <cctype>

#include "engine/Object.h"
#include "engine/TraceSystem.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/Weather.h"
#include "platform/SoundEngine.h"

namespace R37
{
namespace
{
// Indexed by WeatherType, so the order must match the enum's values 0, 1 and 2.
const char* const kSwitchNames[] = {"None", "Rain", "Wind"};
}

WeatherAudio::WeatherAudio() : BaseBehavior("WeatherAudio") {}

WeatherAudio::~WeatherAudio() = default;

BaseComponent* WeatherAudio::Clone() const
{
    // Whatever the source's name and enabled state, the copy starts enabled and named
    // "WeatherAudio".
    WeatherAudio* copy = new WeatherAudio(*this);
    copy->name = "WeatherAudio";
    copy->enabled = true;
    return copy;
}

void WeatherAudio::Update(float)
{
    Object* object = GetOwner();
    Weather* weather = object ? object->GetComponent<Weather>() : nullptr;
    if (!weather)
        return;

    // The intensity goes to the parameter of the weather reported last frame: after a change of
    // weather, the new parameter takes over one update later.
    const float maxIntensity = weather->GetMaxIntensity();
    if (maxIntensity != intensity)
    {
        intensity = maxIntensity;
        switch (weatherType)
        {
        case Rain:
            // For example a max intensity of 0.5 sends 5.
            Platform::SetSoundParameter("RAIN_INTENSITY", intensity * 10.0f);
            break;
        case Wind:
            Platform::SetSoundParameter("WIND_INTENSITY", intensity * 10.0f);
            break;
        // None silences both parameters rather than scaling either.
        default:
            Platform::SetSoundParameter("WIND_INTENSITY", 0.0f);
            Platform::SetSoundParameter("RAIN_INTENSITY", 0.0f);
            break;
        }
    }

    const WeatherType type = StringToWeatherType(weather->GetStrongestNodeName());
    if (type == weatherType)
        return;
    weatherType = type;
    const char* switchName = kSwitchNames[type];
    // The game's output goes to its log; standard output stays the terminal's.
    Trace(1) << "[WeatherAudio] Weather \"" << switchName << "\"\n";

    AudioEmitter* emitter = object->GetComponent<AudioEmitter>();
    // A missing emitter skips both the switch and the event; only a refused switch is logged.
    if (emitter && Platform::SetSoundSwitch("WEATHER", switchName, emitter->id) != Platform::SoundResult::Success)
        Trace(2) << "[WeatherAudio] The sound engine refused the switch \"" << switchName << "\"\n";
    // Played at any change, then paused again unless it rains.
    if (!playing)
    {
        playing = true;
        if (emitter)
            emitter->Play("Weather");
    }
    if (type != Rain)
    {
        playing = false;
        if (emitter)
            emitter->Pause("Weather");
    }
}

WeatherAudio::WeatherType WeatherAudio::StringToWeatherType(const std::string& text)
{
    // Copied so the caller's text stays as it is; each byte goes through unsigned char, since
    // toupper on a negative char is undefined.
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper == "RAIN")
        return Rain;
    if (upper == "WIND")
        return Wind;
    return None;
}
}
