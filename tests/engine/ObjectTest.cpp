/*
 * Checks Object's tree and component rules: whether an object counts as enabled given its
 * ancestors, deep copies, Destroy, lookups, the life-cycle calls and writing an archetype
 * document. The helpers build trees by hand: Adopt sets both links directly and AddProbe gives a
 * heap Probe to AddComponent and keeps its pointer for later checks. Most trees are stack objects.
 * Copies made with new are freed through DeleteTree.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Object.h"
#include "engine/Stream.h"
#include "tests/engine/ProbeComponent.h"

using namespace R37;
using R37::Testing::DerivedProbe;
using R37::Testing::NullCloneProbe;
using R37::Testing::Probe;
using R37::Testing::ProbeCalls;

namespace
{
// The returned pointer lets a test compare identities and read values after the object has taken
// the component; the test never deletes it.
Probe* AddProbe(Object& object, const std::string& name, int value)
{
    Probe* probe = new Probe(name);
    probe->value = value;
    object.AddComponent(probe);
    return probe;
}

// Both sides of the link are set here, so a test gets exactly the tree shape it builds, with no
// Object method involved.
void Adopt(Object& parent, Object& child)
{
    child.parent = &parent;
    parent.children.push_back(&child);
}

// Frees a copied tree (copies own their children only through the test).
void DeleteTree(Object* object)
{
    // Children go first, so each child pointer is read before the object that holds it is deleted.
    for (Object* child : object->children)
        DeleteTree(child);
    delete object;
}

// A component whose Exit looks up an earlier sibling, as sound behaviours do with their emitter.
class SiblingReader : public BaseComponent
{
public:
    SiblingReader() : BaseComponent("SiblingReader") {}
    BaseComponent* Clone() const override { return new SiblingReader(*this); }
    // Stores the value of the owner's first Probe, or -1 when there is none, in a static so the
    // test can read it after this component is gone.
    void Exit() override
    {
        Probe* sibling = GetOwner()->GetComponent<Probe>();
        seenValue = sibling ? sibling->value : -1;
    }
    static int seenValue;
};
int SiblingReader::seenValue = 0;
}

// IsEnabled combines an object's own flag with every ancestor's: disabling the root silences the
// leaf, and disabling the leaf leaves its parent active.
TEST(ObjectTest, ActiveOnlyWhenEveryAncestorIsEnabled)
{
    Object root("Root"), middle("Middle"), leaf("Leaf");
    Adopt(root, middle);
    Adopt(middle, leaf);

    root.enabled = false;
    EXPECT_FALSE(leaf.IsEnabled());
    EXPECT_TRUE(leaf.enabled) << "a disabled ancestor silences without touching own flags";
    root.enabled = true;
    EXPECT_TRUE(leaf.IsEnabled());
    leaf.enabled = false;
    EXPECT_FALSE(leaf.IsEnabled());
    EXPECT_TRUE(middle.IsEnabled());
}

TEST(ObjectTest, CopiesAreDeepWithNewIdentities)
{
    Object archetype("Crate");
    archetype.enabled = false;
    archetype.drawPriority = 7.0f;
    AddProbe(archetype, "Probe", 3);
    // Copies skip a component whose clone comes back null, so each copy ends up with one
    // component, not two.
    archetype.AddComponent(new NullCloneProbe());
    Object child("Lid"), grandchild("Hinge");
    AddProbe(child, "Probe", 4);
    Adopt(archetype, child);
    Adopt(child, grandchild);
    // This contact must not carry over: copies start with no contacts.
    archetype.contacts.insert(&child);

    // Both copy constructors are tested. The plain one keeps the archetype's disabled flag, and
    // the named one always starts enabled.
    Object* plain = new Object(archetype);
    Object* named = new Object(archetype, "Crate2");

    EXPECT_EQ(plain->name, "Crate");
    EXPECT_FALSE(plain->enabled) << "a plain copy keeps the archetype's flag";
    EXPECT_EQ(named->name, "Crate2");
    EXPECT_TRUE(named->enabled) << "a named copy is always enabled";
    // Each copy needs a new id, no owner, contacts or collider, and freshly cloned components with
    // new ids owned by the copy. Its children are copied down to the grandchild, each linked back
    // to its own new parent.
    for (Object* copy : {plain, named})
    {
        EXPECT_NE(copy->id, archetype.id);
        EXPECT_EQ(copy->drawPriority, 7.0f);
        EXPECT_EQ(copy->owner, nullptr);
        EXPECT_TRUE(copy->contacts.empty());
        EXPECT_EQ(copy->collider, nullptr);
        ASSERT_EQ(copy->components.size(), 1u) << "a null clone is skipped";
        EXPECT_NE(copy->components[0], archetype.components[0]);
        EXPECT_NE(copy->components[0]->id, archetype.components[0]->id);
        EXPECT_EQ(copy->components[0]->owner, copy);
        EXPECT_EQ(static_cast<Probe*>(copy->components[0])->value, 3);

        ASSERT_EQ(copy->children.size(), 1u);
        Object* lid = copy->children[0];
        EXPECT_NE(lid, &child);
        EXPECT_NE(lid->id, child.id);
        EXPECT_EQ(lid->parent, copy);
        EXPECT_EQ(lid->components[0]->owner, lid);
        ASSERT_EQ(lid->children.size(), 1u);
        EXPECT_EQ(lid->children[0]->parent, lid);
        EXPECT_EQ(lid->children[0]->name, "Hinge");
    }
    EXPECT_NE(plain->id, named->id);
    // The copies' children were allocated by the copy, so each whole tree is freed.
    DeleteTree(plain);
    DeleteTree(named);
}

TEST(ObjectTest, DestroyMarksTheSubtreeAndDetachesIt)
{
    Object root("Root"), middle("Middle"), first("First"), second("Second"), sibling("Sibling");
    Adopt(root, middle);
    Adopt(root, sibling);
    Adopt(middle, first);
    Adopt(middle, second);

    // Destroy marks middle and both of its children as destroyed, removes middle from root's list,
    // and clears middle's parent and children. Root and sibling are left untouched.
    middle.Destroy();
    EXPECT_EQ(root.children, std::vector<Object*>{&sibling});
    EXPECT_EQ(middle.parent, nullptr);
    EXPECT_TRUE(middle.children.empty());
    for (Object* object : {&middle, &first, &second})
        EXPECT_TRUE(object->destroyed) << object->name;
    EXPECT_FALSE(root.destroyed);
    EXPECT_FALSE(sibling.destroyed);

    // A second call finds no parent link, and root keeps its one child.
    middle.Destroy(); // harmless twice
    EXPECT_EQ(root.children.size(), 1u);
}

TEST(ObjectTest, LookUpsReturnTheFirstMatch)
{
    Object object("Thing");
    Probe* first = AddProbe(object, "Twin", 1);
    AddProbe(object, "Twin", 2);
    DerivedProbe* derived = new DerivedProbe();
    object.AddComponent(derived);
    Object childA("Child"), childB("Child");
    Adopt(object, childA);
    Adopt(object, childB);

    // Name lookups are exact and case-sensitive, and with two "Twin" components the first one
    // added, value 1, is returned.
    EXPECT_EQ(object.GetComponent("Twin"), first);
    EXPECT_EQ(object.GetComponent("twin"), nullptr) << "names match exactly";
    EXPECT_EQ(object.GetComponent<Probe>(), first);
    EXPECT_EQ(object.GetComponent<DerivedProbe>(), derived) << "found through its dynamic type";
    EXPECT_EQ(object.GetComponent<NullCloneProbe>(), nullptr);
    // GetChild also returns the first child whose name matches.
    EXPECT_EQ(object.GetChild("Child"), &childA);
    EXPECT_EQ(object.GetChild("Nobody"), nullptr);
}

TEST(ObjectTest, LifeCycleReachesComponentsByTheirFlags)
{
    Object object("Thing");
    Probe* on = AddProbe(object, "On", 1);
    Probe* off = AddProbe(object, "Off", 2);
    off->enabled = false;
    // Initialize reaches every component, whatever its enabled flag.
    object.Initialize();
    EXPECT_EQ(on->initializeCount, 1);
    EXPECT_EQ(off->initializeCount, 1) << "disabled components are initialised too";
}

TEST(ObjectTest, ExitLetsLaterComponentsSeeEarlierOnes)
{
    // ProbeCalls is a shared log, so it is cleared before this test records into it.
    ProbeCalls().clear();
    Object object("Speaker");
    AddProbe(object, "Probe", 5);
    object.AddComponent(new SiblingReader());
    SiblingReader::seenValue = 0;

    // SiblingReader reads 5, so the Probe must still be attached when the later component's Exit
    // runs. The log shows the Probe's Exit and then its destructor, and afterwards the component
    // list is empty.
    object.Exit();
    EXPECT_EQ(SiblingReader::seenValue, 5) << "the earlier sibling must still be alive";
    EXPECT_TRUE(object.components.empty());
    EXPECT_EQ(ProbeCalls(), (std::vector<std::string>{"Exit Probe:5", "~Probe:5"}));
}

TEST(ObjectTest, WriteGivesAnArchetypeDocument)
{
    Object bare("Bare");
    bare.drawPriority = 2.5f;
    Stream bareDoc;
    // A bare object writes only its name, its flag and its draw priority. No keys appear for empty
    // child or component lists.
    bare.Write(bareDoc);
    EXPECT_EQ(*bareDoc.Json(), nlohmann::json::parse(R"({"Object Name":"Bare","Enabled":true,"Draw Priority":2.5})"));

    Object parent("Parent"), child("Child");
    parent.enabled = false;
    Adopt(parent, child);
    // The child's own flag is true, but it is written as false because its parent is disabled.
    // Each component entry carries "Force New": true.
    Probe* probe = AddProbe(child, "Probe", 9);
    probe->enabled = false;
    Stream doc;
    parent.Write(doc);
    EXPECT_EQ(*doc.Json(), nlohmann::json::parse(R"({
        "Object Name": "Parent", "Enabled": false, "Draw Priority": 1.0,
        "Child Objects": [{
            "Object Name": "Child", "Enabled": false, "Draw Priority": 1.0,
            "Components": [{"Force New": true, "Component Name": "Probe", "Enabled": false, "Value": 9}]
        }]})")) << "the child's Enabled is its effective flag";
}
