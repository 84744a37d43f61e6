// The sprite's placement, frame, culling, keys and warnings, and the animator's stepping, through the
// back end's draw recorder (no GPU needed).
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/Stream.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimator.h"
#include "tests/graphics/RecordingGraphics.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
using SpriteTest = R37::Testing::RecordingGraphicsTest;

TEST_F(SpriteTest, QuadKeepsTheFrameAspectAndPicksTheFrame)
{
    struct Case
    {
        int textureWidth, textureHeight, meshColumns, meshRows;
        int sheetColumns, sheetRows, frame;
        Vec2 quad;      // before flips and the object's scale
        Vec2 texOffset;
    };
    // A frame is the texture split by the sheet's columns and rows, and the quad makes its shorter
    // side 1. In the first case the frame is 64/4 by 32/2, so 16 x 16 and a 1 x 1 quad. Frame 5 is
    // column 5 % 4 = 1 and row 5 / 4 = 1, giving an offset of (0.25, 0.5). In the last case frame
    // 9 is column 1, row 2, so the offset is (0.25, 1).
    const Case cases[] = {
        {64, 32, 4, 2, 4, 2, 5, {1, 1}, {0.25f, 0.5f}},
        {64, 32, 8, 1, 8, 1, 0, {1, 4}, {0, 0}},     // 8 x 32 frames: the width is the shorter side
        {64, 32, 0, 0, 1, 1, 0, {2, 1}, {0, 0}},     // a "Vertices" mesh counts as one frame
        {64, 32, 4, 2, 4, 2, 9, {1, 1}, {0.25f, 1}}, // past the last frame: off the sheet, clamped by the GPU
    };
    for (const Case& c : cases)
    {
        Sprite* sprite = new Sprite();
        sprite->mesh = MakeMesh(c.meshColumns, c.meshRows);
        sprite->spriteSource = MakeSheet("Sheet.png", c.textureWidth, c.textureHeight, c.sheetColumns, c.sheetRows);
        sprite->frameIndex = c.frame;
        MakeObject("Thing", Vec2{0, 0}, Vec2{1, 1}, sprite)->Render();
        // One sprite in view records one draw per Render. With no rotation and a scale of 1, the
        // transform's diagonal holds the quad's own size.
        ASSERT_EQ(Draws().size(), 1u);
        const cbPerObject& drawn = Draws()[0].constants;
        EXPECT_FLOAT_EQ(drawn.transform.m[0][0], c.quad.x);
        EXPECT_FLOAT_EQ(drawn.transform.m[1][1], c.quad.y);
        EXPECT_FLOAT_EQ(drawn.texOffset.x, c.texOffset.x);
        EXPECT_FLOAT_EQ(drawn.texOffset.y, c.texOffset.y);
        // A sheet selects the textured pixel shader; without one the plain shader is used, as the
        // next test checks.
        EXPECT_EQ(Draws()[0].shader, graphics->d3d.texturedPS);
        // Cleared so that the next case's draw is again the first and only one recorded.
        graphics->d3d.recordedDraws.clear();
    }
}

TEST_F(SpriteTest, LocalStepFlipsAndOffsetsBeforeTheObjectsOwnTransform)
{
    Sprite* sprite = new Sprite();
    sprite->mesh = MakeMesh(1, 1);
    sprite->flipX = -1;
    sprite->positionOffset = Vec2{0.5f, 0.25f};
    sprite->color = Color{0.2f, 0, 0, 1};
    sprite->alpha = 0.5f;
    Object* object = MakeObject("Thing", Vec2{3, 2}, Vec2{2, 4}, sprite);
    object->GetComponent<Transform>()->rotation = 90.0f;
    object->Render();
    ASSERT_EQ(Draws().size(), 1u);
    const cbPerObject& drawn = Draws()[0].constants;
    // Local (x, y) -> (-x + 0.5, y + 0.25), scaled by (2, 4), turned 90 degrees clockwise, moved to (3, 2).
    auto apply = [&](float x, float y) {
        // Applies the row-major transform to a point in the quad's plane, with the translation in
        // the fourth column; z and the third row are ignored here.
        return Vec2{drawn.transform.m[0][0] * x + drawn.transform.m[0][1] * y + drawn.transform.m[0][3],
                    drawn.transform.m[1][0] * x + drawn.transform.m[1][1] * y + drawn.transform.m[1][3]};
    };
    const Vec2 centre = apply(0, 0);
    EXPECT_NEAR(centre.x, 3 + 1.0f, 1e-4f); // the offset (1, 1) in world units, turned to (1, -1)
    EXPECT_NEAR(centre.y, 2 - 1.0f, 1e-4f);
    const Vec2 right = apply(1, 0); // flipped: the local +x end lands on the other side of the centre
    // Traced: (1, 0) flips to (-1, 0), is offset to (-0.5, 0.25), scales to (-1, 1), turns
    // clockwise to (1, 1) and moves to (4, 3).
    EXPECT_NEAR(right.x, 4.0f, 1e-4f);
    EXPECT_NEAR(right.y, 1.0f + 2.0f, 1e-4f);
    // No sheet: the plain shader with the colour as the quad's own.
    EXPECT_EQ(Draws()[0].shader, graphics->d3d.plainPS);
    // Compared exactly: the test expects the colour and alpha to reach the constants unchanged.
    EXPECT_EQ(drawn.tintColor.r, 0.2f);
    EXPECT_EQ(drawn.alpha, 0.5f);
    // Without a sheet there is no frame to offset to.
    EXPECT_EQ(drawn.texOffset.x, 0.0f);
}

TEST_F(SpriteTest, CulledOnlyBeyondTheViewPlusItsScale)
{
    // 64 pixels a unit: the view is 16 x 12 units, |v|^2 = 400; scale (3, 4) adds 25, so 425 = 20^2 + 5^2.
    struct Case
    {
        Vec2 position;
        bool useUnitSize;
        bool drawn;
    };
    // The limit is inclusive: (20, 5) has a squared length of exactly 425 and is drawn, while
    // 5.001 puts it just past.
    const Case cases[] = {
        {{20, 5}, true, true},
        {{20, 5.001f}, true, false},
        {{-20, -5}, true, true},
        {{30, 0}, true, false},
        {{30, 0}, false, true}, // one pixel a unit: the camera really shows 1024 x 768 units
    };
    for (const Case& c : cases)
    {
        // Switches between 64 pixels a unit and one pixel a unit before each draw. (30, 0) has a
        // squared length of 900, which is past 425 at 64 pixels a unit but well inside a 1024 x
        // 768 view.
        graphics->camera.useUnitSize = c.useUnitSize;
        Sprite* sprite = new Sprite();
        sprite->mesh = MakeMesh(1, 1);
        MakeObject("Thing", c.position, Vec2{3, 4}, sprite)->Render();
        EXPECT_EQ(Draws().size(), c.drawn ? 1u : 0u) << c.position.x << "," << c.position.y;
        // Culling only skips the draw; unlike a missing mesh, it leaves the sprite enabled.
        EXPECT_TRUE(sprite->enabled);
        graphics->d3d.recordedDraws.clear();
    }
}

TEST_F(SpriteTest, MissingTransformOrMeshWarnsOnceAndDisables)
{
    Sprite* noMesh = new Sprite();
    MakeObject("Empty", Vec2{}, Vec2{1, 1}, noMesh);
    Sprite* noTransform = new Sprite();
    noTransform->mesh = MakeMesh(1, 1);
    Object* bare = new Object("Bare");
    bare->AddComponent(noTransform);
    // Listed with the fixture's objects, so the loop below renders it along with the one
    // MakeObject made.
    objects.push_back(bare);

    LogCapture log(TraceWarning);
    // Two frames are rendered because the second must log nothing: each sprite disabled itself on
    // the first.
    for (int frame = 0; frame < 2; ++frame)
        for (Object* object : objects)
            object->Render(); // the object draws only its enabled components
    // The messages come in the order the objects were listed.
    EXPECT_EQ(log.Text(), "Object \"Empty\"'s Sprite is missing a Mesh.\n"
                          "Object \"Bare\" is missing a Transform for Sprite.\n");
    EXPECT_FALSE(noMesh->enabled);
    EXPECT_FALSE(noTransform->enabled);
    EXPECT_TRUE(Draws().empty());
}

class SpriteDataTest : public SpriteTest
{
protected:
    // Each test here gets a mesh library in the engine and a 4 x 2 mesh description on disk named
    // Mesh4x2, which the sprite's "Mesh" key resolves to.
    void SetUp() override
    {
        SpriteTest::SetUp();
        EngineCore::GetInstance().AddSystem(meshes = new AssetLibrarySystem<const Mesh>());
        folder.Write("Data/Meshes/Mesh4x2.json", R"({"Columns": 4, "Rows": 2})");
    }
    void TearDown() override
    {
        std::vector<BaseSystem*>& systems = EngineCore::GetInstance().systems;
        // The system is taken out of the engine's list before it is deleted, so the list keeps no
        // pointer to freed memory.
        systems.erase(std::remove(systems.begin(), systems.end(), meshes), systems.end());
        delete meshes;
        SpriteTest::TearDown();
    }
    void ReadInto(Sprite& sprite, const std::string& json)
    {
        // Writes the JSON to a file in the temporary folder and reads the sprite from a stream
        // over it. Errors logged during the read are captured and not checked.
        Stream stream(folder.Write("block.json", json));
        LogCapture quiet(TraceError);
        sprite.Read(stream);
    }

    TempFolder folder;
    // Initialised from folder.path, which works only because folder is declared first and so is
    // built first.
    WorkingDirectory workingDirectory{folder.path};
    AssetLibrarySystem<const Mesh>* meshes = nullptr;
};

TEST_F(SpriteDataTest, ReadsEveryKeyAndEachTrueFlipToggles)
{
    Sprite sprite;
    sprite.spriteSource = MakeSheet("Old.png", 8, 8, 1, 1);
    // Every key is given. The sheet set just above must become null because the data names NULL.
    ReadInto(sprite, R"({"Mesh": "Mesh4x2", "Sprite Source": "NULL", "Frame Index": 3, "Color": [0.5, 0, 0, 1],
                         "Alpha": 0.25, "Flip X": true, "Flip Y": false, "Position Offset": [1, 2]})");
    ASSERT_NE(sprite.mesh, nullptr);
    EXPECT_EQ(sprite.mesh->name, "Mesh4x2");
    EXPECT_EQ(sprite.spriteSource, nullptr);
    EXPECT_EQ(sprite.frameIndex, 3);
    EXPECT_EQ(sprite.color.r, 0.5f);
    EXPECT_EQ(sprite.alpha, 0.25f);
    EXPECT_EQ(sprite.flipX, -1);
    EXPECT_EQ(sprite.flipY, 1);
    EXPECT_EQ(sprite.positionOffset.y, 2.0f);

    // A derived archetype read on top: a second true unflips, false changes nothing, a bad mesh is null.
    ReadInto(sprite, R"({"Flip X": true, "Flip Y": false, "Mesh": "NULL", "Sprite Source": ""})");
    // A true flip toggles rather than sets, so -1 becomes 1 again; a false flip leaves the 1 as it
    // is.
    EXPECT_EQ(sprite.flipX, 1);
    EXPECT_EQ(sprite.flipY, 1);
    EXPECT_EQ(sprite.mesh, nullptr);
    // Keys absent from the second block keep what the first read set.
    EXPECT_EQ(sprite.frameIndex, 3);
}

TEST_F(SpriteDataTest, WritesNamesOrNullAndFlipsButNotTheOffset)
{
    Sprite sprite;
    sprite.mesh = MakeMesh(4, 2);
    sprite.flipY = -1;
    sprite.positionOffset = Vec2{1, 1};
    Stream stream;
    sprite.Write(stream);
    // Checked piece by piece, so the test does not depend on key order or spacing.
    const std::string text = stream.Dump();
    for (const char* piece : {R"("Mesh": "Mesh4x2")", R"("Sprite Source": "NULL")", R"("Frame Index": 0)",
                              R"("Flip X": false)", R"("Flip Y": true)", R"("Alpha": 1.0)"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    // The offset is read but not written, so it must be absent while Color is present.
    EXPECT_EQ(text.find("Position Offset"), std::string::npos);
    EXPECT_NE(text.find("\"Color\""), std::string::npos);
}

TEST_F(SpriteDataTest, FlipInBaseAndDerivedArchetypeLeavesTheSpriteUnflipped)
{
    // Added to the engine and initialised before the archetype files are written and objects are
    // made from them.
    auto* factory = EngineCore::GetInstance().AddSystem(new ObjectFactorySystem());
    factory->Initialize();
    folder.Write("Data/Objects/Base.json", R"({"Object Name": "Base", "Components": [{"Component Name": "Transform"},
        {"Component Name": "Sprite", "Mesh": "Mesh4x2", "Flip X": true}]})");
    folder.Write("Data/Objects/Derived.json", R"({"Object Name": "Derived", "Base Archetype": "Base",
        "Components": [{"Component Name": "Sprite", "Flip X": true}]})");
    Object* base = factory->MakeObject("Base", false, "NULL");
    Object* derived = factory->MakeObject("Derived", false, "NULL");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(derived, nullptr);
    objects.push_back(base);
    objects.push_back(derived);
    // Base reads one true Flip X and shows -1. Derived reads Base's sprite and then its own true
    // Flip X, which toggles it back to 1.
    EXPECT_EQ(base->GetComponent<Sprite>()->flipX, -1);
    EXPECT_EQ(derived->GetComponent<Sprite>()->flipX, 1);
    EXPECT_EQ(derived->GetComponent<Sprite>()->mesh, base->GetComponent<Sprite>()->mesh); // shared, not copied

    std::vector<BaseSystem*>& systems = EngineCore::GetInstance().systems;
    // Removed from the engine's list before Exit and delete, as the fixture does with the mesh
    // library.
    systems.erase(std::remove(systems.begin(), systems.end(), factory), systems.end());
    factory->Exit();
    delete factory;
}

using SpriteAnimatorTest = R37::Testing::RecordingGraphicsTest;

TEST_F(SpriteAnimatorTest, StepsThroughTheRangeCarryingTheOvershoot)
{
    struct Case
    {
        bool looping;
        std::vector<float> steps;
        std::vector<int> shown;   // the sprite's frame after each step
        int current;              // the animator's frame at the end
        bool running, finished;
    };
    // At most one frame is taken per update, and the overshoot is carried in the timer. The third
    // case, traced with 0.1 refills: 0 - 0.15 steps to 3 and leaves -0.05; -0.06 steps to 4 and
    // leaves 0.04; -0.04 wraps to 2 and leaves 0.06; 0.04 stays on 2.
    const Case cases[] = {
        {true, {0.1f, 0.1f, 0.1f, 0.1f}, {3, 4, 2, 3}, 3, true, true},
        {false, {0.1f, 0.1f, 0.1f, 0.1f}, {3, 4, 4, 4}, 3, false, true},
        // 0.15 overshoots the first frame by 0.05, so the next one is already over at the next update.
        {true, {0.15f, 0.01f, 0.08f, 0.02f}, {3, 4, 2, 2}, 2, true, true},
        {false, {0.0f, 0.05f}, {3, 3}, 3, true, false}, // the timer starts at 0: the first update steps
    };
    for (const Case& c : cases)
    {
        Sprite* sprite = new Sprite();
        SpriteAnimator* animator = new SpriteAnimator();
        animator->frameRange = Vec2{2, 4};
        animator->frameDuration = 0.1f;
        animator->isRunning = true;
        animator->isLooping = c.looping;
        Object* object = MakeObject("Walker", Vec2{}, Vec2{1, 1}, sprite);
        object->AddComponent(animator);
        object->Initialize();
        // Initialize puts the animator on the first frame of the range before any update.
        EXPECT_EQ(animator->currentFrame, 2);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            object->Update(c.steps[i]);
            EXPECT_EQ(sprite->frameIndex, c.shown[i]) << "step " << i << (c.looping ? " looping" : "");
        }
        EXPECT_EQ(animator->currentFrame, c.current);
        EXPECT_EQ(animator->isRunning, c.running);
        EXPECT_EQ(animator->isFinished, c.finished);
    }
}

TEST_F(SpriteAnimatorTest, ARangeAtTheIntegerLimitSaturatesInsteadOfOverflowing)
{
    struct Case
    {
        const char* what;
        Vec2 range;
        bool looping;
        int shown;   // the sprite's frame after the updates
        int current; // the animator's
        bool running, finished;
    };
    // Range ends of 3e9 exceed this, so turning them into a frame number must clamp to this value
    // rather than wrap.
    const int top = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {"past the limit, not looping", {3e9f, 3e9f}, false, 0, top, false, true},
        {"past the limit, looping", {3e9f, 3e9f}, true, top, top, true, true},
        {"an endless range from the limit stays there", {3e9f, -1}, false, top, top, true, false},
    };
    for (const Case& c : cases)
    {
        Sprite* sprite = new Sprite();
        SpriteAnimator* animator = new SpriteAnimator();
        animator->frameRange = c.range;
        animator->frameDuration = 0.1f;
        animator->isRunning = true;
        animator->isLooping = c.looping;
        Object* object = MakeObject("Overflow", Vec2{}, Vec2{1, 1}, sprite);
        object->AddComponent(animator);
        object->Initialize();
        EXPECT_EQ(animator->currentFrame, top) << c.what;
        for (int i = 0; i < 3; ++i)
            object->Update(0.1f);
        EXPECT_EQ(sprite->frameIndex, c.shown) << c.what;
        EXPECT_EQ(animator->currentFrame, c.current) << c.what;
        EXPECT_EQ(animator->isRunning, c.running) << c.what;
        EXPECT_EQ(animator->isFinished, c.finished) << c.what;
    }
}

TEST_F(SpriteAnimatorTest, NegativeLastFrameNeverEndsAndNoSpriteWarns)
{
    SpriteAnimator* endless = new SpriteAnimator();
    // A negative last frame makes the range endless; the frame duration is left unset.
    endless->frameRange = Vec2{0, -1};
    endless->isRunning = true;
    Sprite* sprite = new Sprite();
    Object* object = MakeObject("Spinner", Vec2{}, Vec2{1, 1}, sprite);
    object->AddComponent(endless);
    object->Initialize();
    for (int i = 0; i < 100; ++i)
        object->Update(0.1f);
    // Each of the 100 updates advanced one frame, with no wrap and no finish.
    EXPECT_EQ(sprite->frameIndex, 100);
    EXPECT_FALSE(endless->isFinished);

    SpriteAnimator* lonely = new SpriteAnimator();
    lonely->frameRange = Vec2{0, 5};
    lonely->frameDuration = 0.5f;
    lonely->isRunning = true;
    Object* bare = MakeObject("Bare", Vec2{}, Vec2{1, 1}, lonely);
    // The object has a Transform and this animator but no Sprite. The warning must name the
    // object.
    LogCapture log(TraceWarning);
    bare->Update(0.1f);
    EXPECT_NE(log.Text().find("\"Bare\""), std::string::npos) << log.Text();
    // The exact comparison works because 0 - 0.1f is exactly -0.1f.
    EXPECT_EQ(lonely->frameTimer, -0.1f); // nothing else changes: the timer is not refilled
}

TEST(SpriteAnimatorDataTest, ReadWriteAndCloneKeepTheFourKeys)
{
    Stream stream;
    stream.Write("Frame Duration", 0.25f);
    stream.Write("Is Running", true);
    stream.Write("Is Looping", true);
    stream.Write("Frame Range", Vec2{4, 7});
    SpriteAnimator animator;
    animator.Read(stream);
    // The clone is taken from the animator that was read, so the comparison below covers Read,
    // Clone and Write together.
    std::unique_ptr<BaseComponent> copy(animator.Clone());
    Stream written;
    copy->Write(written);
    // Equal dumps mean Write emits the same four keys, with the same values, in the order the
    // stream was built with.
    EXPECT_EQ(written.Dump(), stream.Dump());
}
}
