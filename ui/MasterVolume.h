// The master volume as the menus see it. WwiseAudio holds it; while the window has no focus it holds 0 as
// its current volume and keeps the player's volume aside for the return of focus, so both reads and
// writes go to the set-aside volume then, and the sound engine's "MASTER_VOLUME" stays at the mute.
#pragma once

namespace R37
{
class WwiseAudio;

// 0 without a sound system.
float ReadMasterVolume(const WwiseAudio* audio);
// Also sends "MASTER_VOLUME" while the window has focus. Nothing without a sound system.
void WriteMasterVolume(WwiseAudio* audio, float volume);
}
