// ObjectManager: the objects of one scene, children included, in one flat list that it owns. New objects
// wait in a pending list until the next update, where they are initialised and inserted by draw priority;
// destroyed objects are exited and deleted there; then every pair of objects with colliders that a grid
// finds near each other (or that are in contact) is tested, in the order testing every pair would take.
// Objects draw in ascending draw priority, later ones on top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

#include "engine/BroadPhase.h"
#include "engine/EngineBaseClass.h"
#include "engine/MathTypes.h"

namespace R37
{
class Object;

class ObjectManager : public EngineBaseClass
{
public:
    ObjectManager();
    ~ObjectManager() override; // releases the lists; Exit deletes the objects

    void Write(Stream& stream) override; // "Objects": every listed object, children again on their own
    void Update(float dt) override;      // dt already scaled by the scene's time scale
    void Render() override;
    void Exit() override;
    void DrawImGui() override;

    // Takes ownership of the object and its children (depth first, parent first); null is ignored.
    // Nothing is initialised before the next update.
    void AddObject(Object* object);
    // The contact pass; runs at the end of Update.
    void CheckCollisions();
    // The editor's window over the objects of this manager.
    void ShowObjectsWindow();
    // The first listed object with exactly this name; pending objects are not found until the next update.
    Object* FindObject(const std::string& objectName) const;
    // Told by Object::Destroy that one of its objects left its parent: its place in the world jumped while
    // its own transform stayed as it was, which the contact pass must notice when a callback does it.
    void Detached(Object* object);

    std::vector<Object*> objects; // initialised, owned; in draw-priority order as of the last render
    std::vector<Object*> pending; // added, not yet initialised, owned; in order of addition
    bool showObjectsWindow = false;
    uint64_t narrowPhaseTests = 0; // IsColliding calls made by the contact pass, ever (the benchmark reads it)
    // A stop request came while the pending objects started: the rest still wait, never started, and the
    // objects are not updated again. Cleared by Exit.
    bool startStopped = false;
    ImGuiTextFilter objectFilter; // "incl,-excl" over object names
    // The editor frame that last drew the objects window: its checkbox and the editor's entry may both
    // ask for it in one frame, and a second Begin would draw every widget twice.
    int objectsWindowFrame = -1;
    const void* objectsWindowContext = nullptr;

    // Where an object's collider stands, as far as a contact callback moves it.
    struct Placement
    {
        Vec2 translation, scale;
        bool operator==(const Placement& other) const
        {
            return translation.x == other.translation.x && translation.y == other.translation.y &&
                   scale.x == other.scale.x && scale.y == other.scale.y;
        }
    };

private:
    // Files the object at this index with the broad phase; refiling returns whether its box changed.
    bool FileCollider(uint32_t index, bool refile);
    // Refiles an object (at this index) and its descendants after callbacks moved them.
    void RefileTree(Object* object, uint32_t index);
    // After a pair's callbacks: refiles what they moved, and gives the row the later partners now in reach.
    // The pair is the row's object (at `self`) and the partner at `position` in the row.
    void RefileMoved(uint32_t self, const Placement& placeA, const Placement& placeB, size_t position);
    // Its place in the list, through the index the object carries; false when it is not listed.
    bool IndexOf(const Object* object, uint32_t& index);
    // Writes every listed object's place into it.
    void RefreshIndices();
    // Initialises the pending objects in order and puts each in the list at the upper bound of its priority;
    // false when a stop request ended it (or an earlier one) first.
    bool InitializePending();
    // Puts the objects after `listed`, which arrived in the order of `arrivals`, in their places.
    void MergeArrivals(size_t listed);
    void InsertByDrawPriority(Object* object);
    // Exits and deletes a destroyed object after taking it out of its partners' contact lists.
    void RemoveDestroyed(size_t index);

    BroadPhase broadPhase;
    std::vector<uint32_t> rowScratch;                    // a row's partners, kept to spare allocations
    // By list index: contacts made or kept in this pass with earlier objects, so a row can tell whether
    // its candidates hold all its later partners without reading every partner.
    std::vector<uint32_t> earlierContacts;
    std::vector<uint32_t> refiled;  // slots whose boxes the current pair's callbacks changed
    std::vector<Object*> detached;  // objects that left their parents during the current pair's callbacks
    // The pending step's newcomers: their priorities on arrival, their sorted order, the merged list.
    std::vector<float> arrivals;
    std::vector<size_t> arrivalOrder;
    std::vector<Object*> merged;
    bool checkingCollisions = false;
};
}
