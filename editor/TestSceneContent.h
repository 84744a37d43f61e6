// The content the developer test scenes ask for by name. It lives in the game's data like any other;
// a missing piece is reported by the library that loads it and the scene goes on without it.
#pragma once

namespace R37::TestSceneContent
{
constexpr const char* mesh = "Mesh1x1";
constexpr const char* texture = "TestTexture.png"; // a sprite sheet of one frame
constexpr const char* sound = "Demo";
constexpr const char* audioSlider = "UI/Menus/TESTAudioSlider";
constexpr const char* player = "Player";
constexpr const char* childObjects = "ChildObjectTest";
constexpr const char* critters = "CritterTester";
constexpr const char* particles = "ParticleEmitter";
// Where OrvelScene writes its objects, relative to the working directory.
constexpr const char* serializedScene = "SerializedObjects/scene.json";
}
