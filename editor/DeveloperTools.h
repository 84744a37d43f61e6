// DeveloperTools: what the entry point registers for developers before the start-up file is read: the
// editor's object window, the sixteen Ctrl cheats and the five Shift cheats of the developer test scenes.
// The cheats' longer actions are free functions, so the editor's buttons and the tests reach them too.
#pragma once

namespace R37
{
class EngineCore;

// Needs ImGuiSystem, GeneralCheatSystem and SceneLoadCheatSystem in the engine's list; skips whichever
// is missing.
void RegisterDeveloperTools(EngineCore& engine);

// Ctrl+R: forgets the cached archetypes and reloads every mesh, sprite sheet, font and command animation
// from its file, then restarts the current scene so it is rebuilt from the fresh files.
void CheatReloadScene();
// Ctrl+E: walks three error paths (a font, a texture and an archetype that do not exist); each logs its
// own error.
void CheatForceError();
// Ctrl+V: "IntroCutsceneEnd", then "CutsceneEnd".
void CheatSkipIntroCutscene();
}
