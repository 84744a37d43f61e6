/*
 * Tests the event system: listeners register member functions with a sender filter, and optionally
 * a bound value, and Send delivers each message to the handlers registered for exactly its static
 * type, in registration order. Each test adds a new EventSystem to the shared engine in SetUp and
 * removes it with the engine's Exit in TearDown. Recorders write each delivery into the shared
 * `journal`, so a test compares one list of strings against the order it expects. The cases cover
 * handlers that add or destroy listeners during a delivery, sends made from inside a handler,
 * sender filters given through different base pointers, registrations that are refused, and what
 * happens once the system has exited.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/EventListener.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "tests/support/ImGuiCapture.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::CaptureImGuiText;
using R37::Testing::LogCapture;

namespace
{
// A second message class, derived directly from BaseMessage, to show that handlers of one class
// never receive another.
struct OtherMessage : BaseMessage
{
};

// Sent as itself it is its own class; sent through a GenericEvent pointer it is a GenericEvent.
struct LoudEvent : GenericEvent
{
    LoudEvent() : GenericEvent("Loud") {}
};

// Polymorphic but not a BaseMessage, so a handler taking it is refused when it is registered.
struct NotAMessage
{
    virtual ~NotAMessage() = default;
};

// Game listeners derive from their main base first, so the EventListener part sits at another address.
struct MainBase
{
    virtual ~MainBase() = default;
    int mainBaseData = 0;
};

// Cleared in SetUp; each handler adds "label:name" or a label with the kind of call.
std::vector<std::string> journal;

// MainBase is listed first, so the EventListener part sits at a different address from the object
// itself, which the sender-filter test relies on.
class Recorder : public MainBase, public EventListener
{
public:
    explicit Recorder(std::string label) : label(std::move(label)) {}

    void OnEvent(GenericEvent* event) { journal.push_back(label + ":" + event->name); }
    bool OnEventWithResult(GenericEvent* event)
    {
        journal.push_back(label + " bool:" + event->name);
        return true;
    }
    void OnNothing() { journal.push_back(label + " nothing"); }
    void OnEventWithValue(GenericEvent* event, float value)
    {
        journal.push_back(label + ":" + event->name + " " + std::to_string(value));
    }
    void OnValue(float value) { journal.push_back(label + " " + std::to_string(value)); }
    void OnOther(OtherMessage*) { journal.push_back(label + " other"); }
    void OnBase(BaseMessage*) { journal.push_back(label + " base"); }
    void OnLoud(LoudEvent*) { journal.push_back(label + " loud"); }
    void OnNotAMessage(NotAMessage*) { journal.push_back(label + " not a message"); }

    std::string label;
};

// A class the recorders are not: its methods cannot be registered by them.
struct Stranger : EventListener
{
    // Its handler belongs to another class, so registering it through a Recorder is refused.
    void OnEvent(GenericEvent*) { journal.push_back("stranger"); }
};

class EventSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        journal.clear();
        events = EngineCore::GetInstance().AddSystem<EventSystem>();
    }
    void TearDown() override { EngineCore::GetInstance().Exit(); }

    // The event lives on the stack only for the send; a null sender means the message has no
    // sender, which only unfiltered handlers receive.
    void SendGeneric(const std::string& name, SenderAddress sender = nullptr)
    {
        GenericEvent event(name, sender);
        events->Send(&event);
    }

    EventSystem* events = nullptr;
};
}

// Delivery follows the pointer's static type: the LoudEvent sent as itself reaches only OnLoud,
// the same event sent as a GenericEvent reaches only OnEvent with the name "Loud", and the
// BaseMessage handler never runs.
TEST_F(EventSystemTest, DeliveryMatchesTheStaticClassExactly)
{
    Recorder generic("generic"), base("base"), other("other"), loud("loud");
    generic.AddListener(nullptr, &Recorder::OnEvent);
    base.AddListener(nullptr, &Recorder::OnBase);
    other.AddListener(nullptr, &Recorder::OnOther);
    loud.AddListener(nullptr, &Recorder::OnLoud);

    SendGeneric("Pause");
    SendGeneric("anything at all");
    OtherMessage otherMessage;
    events->Send(&otherMessage);
    LoudEvent loudEvent;
    events->Send(&loudEvent);
    events->Send(static_cast<GenericEvent*>(&loudEvent));

    std::vector<std::string> expected = {"generic:Pause", "generic:anything at all", "other other", "loud loud",
                                         "generic:Loud"};
    EXPECT_EQ(journal, expected) << "no delivery to handlers of a base class";
}

// Destroys two listeners still waiting in the delivery and registers a newcomer, on the first message.
struct Meddler : EventListener
{
    // On its first call it destroys r4 and r3, which have not been reached yet, and registers a
    // newcomer. Once the newcomer exists, later calls only write to the journal.
    void OnEvent(GenericEvent*)
    {
        journal.push_back("meddler");
        if (newcomer)
            return;
        doomed[0]->reset();
        doomed[1]->reset();
        newcomer = std::make_unique<Recorder>("new");
        newcomer->AddListener(nullptr, &Recorder::OnEvent);
    }
    std::unique_ptr<Recorder>* doomed[2] = {};
    std::unique_ptr<Recorder> newcomer;
};

// Registration order is r1, r2, meddler, r3 to r6. The expected list shows that the destroyed r3
// and r4 are skipped in the same delivery and the newcomer receives that same message last, which
// leaves six registrations.
TEST_F(EventSystemTest, RegistrationOrderHoldsWhileHandlersAddAndDestroyListeners)
{
    // Seven registrations: a multimap keeps equal keys newest first, which a pair would not reveal.
    std::unique_ptr<Recorder> r[6];
    Meddler meddler;
    for (int i = 0; i < 6; ++i)
    {
        if (i == 2)
            meddler.AddListener(nullptr, &Meddler::OnEvent);
        r[i] = std::make_unique<Recorder>("r" + std::to_string(i + 1));
        r[i]->AddListener(nullptr, &Recorder::OnEvent);
    }
    meddler.doomed[0] = &r[3];
    meddler.doomed[1] = &r[2];

    SendGeneric("a");
    SendGeneric("b");

    std::vector<std::string> expected = {"r1:a", "r2:a", "meddler", "r5:a", "r6:a", "new:a",
                                         "r1:b", "r2:b", "meddler", "r5:b", "r6:b", "new:b"};
    EXPECT_EQ(journal, expected);
    // The count is keyed by the raw typeid name string.
    EXPECT_EQ(events->CountListeners(typeid(GenericEvent).name()), 6u);
}

TEST_F(EventSystemTest, ASendFromAHandlerIsDeliveredCompletelyFirst)
{
    // Its send from inside the handler is delivered to every listener, including `last`, before
    // the outer message goes on to `last`.
    struct Relay : EventListener
    {
        void OnEvent(GenericEvent* event)
        {
            journal.push_back("relay:" + event->name);
            if (event->name == "outer")
            {
                GenericEvent inner("inner");
                EngineCore::GetInstance().GetSystem<EventSystem>()->Send(&inner);
            }
        }
    };
    Recorder first("first"), last("last");
    Relay relay;
    first.AddListener(nullptr, &Recorder::OnEvent);
    relay.AddListener(nullptr, &Relay::OnEvent);
    last.AddListener(nullptr, &Recorder::OnEvent);

    SendGeneric("outer");

    std::vector<std::string> expected = {"first:outer", "relay:outer", "first:inner", "relay:inner",
                                         "last:inner", "last:outer"};
    EXPECT_EQ(journal, expected);
}

TEST_F(EventSystemTest, SenderFilterComparesObjectsNotBaseAddresses)
{
    Recorder sender("sender"), bystander("bystander");
    Recorder filtered("filtered"), open("open");
    // The sender's EventListener part and its MainBase part lie at different addresses.
    ASSERT_NE(static_cast<const void*>(static_cast<EventListener*>(&sender)), static_cast<const void*>(&sender));
    filtered.AddListener(&sender, &Recorder::OnEvent);
    open.AddListener(nullptr, &Recorder::OnEvent);

    SendGeneric("from sender", &sender);
    SendGeneric("from its listener part", static_cast<EventListener*>(&sender));
    SendGeneric("from its main base", static_cast<MainBase*>(&sender));
    SendGeneric("from bystander", &bystander);
    SendGeneric("from nobody");

    // The filtered handler receives the message whether the sender is given as the whole object,
    // its EventListener part or its MainBase part, but not from a bystander or from no sender at
    // all.
    std::vector<std::string> expected = {
        "filtered:from sender",       "open:from sender",       "filtered:from its listener part",
        "open:from its listener part", "filtered:from its main base", "open:from its main base",
        "open:from bystander",        "open:from nobody"};
    EXPECT_EQ(journal, expected);
}

TEST_F(EventSystemTest, EveryHandlerShapeReceivesItsBoundValues)
{
    Recorder recorder("r");
    recorder.AddListener(nullptr, &Recorder::OnEventWithResult);
    // A handler that takes no message needs its message class given explicitly. The OtherMessage
    // registration below never runs for a GenericEvent.
    recorder.AddListener<GenericEvent>(nullptr, &Recorder::OnNothing);
    recorder.AddListener(nullptr, &Recorder::OnEventWithValue, 1.045); // a double binds to the float
    recorder.AddListener<GenericEvent>(nullptr, &Recorder::OnValue, 6.875);
    recorder.AddListener<OtherMessage>(nullptr, &Recorder::OnNothing);

    SendGeneric("go");

    // The bound double is stored as a float, so the text expected is built from 1.045f rather than
    // 1.045.
    std::vector<std::string> expected = {"r bool:go", "r nothing", "r:go " + std::to_string(1.045f),
                                         "r " + std::to_string(6.875f)};
    EXPECT_EQ(journal, expected);
}

TEST_F(EventSystemTest, DuplicatesRunTwiceAndDestructionRemovesEveryRegistration)
{
    Recorder before("before"), after("after");
    auto twice = std::make_unique<Recorder>("twice");
    before.AddListener(nullptr, &Recorder::OnEvent);
    twice->AddListener(nullptr, &Recorder::OnEvent);
    twice->AddListener(nullptr, &Recorder::OnEvent);
    twice->AddListener(nullptr, &Recorder::OnOther);
    after.AddListener(nullptr, &Recorder::OnEvent);

    SendGeneric("1");
    twice.reset();
    SendGeneric("2");
    OtherMessage other;
    events->Send(&other);

    // The duplicate runs twice, in its place between before and after. Destroying the object
    // removes all three of its registrations, including the OtherMessage one.
    std::vector<std::string> expected = {"before:1", "twice:1", "twice:1", "after:1", "before:2", "after:2"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(events->CountListeners(typeid(OtherMessage).name()), 0u);
}

TEST_F(EventSystemTest, InspectorCountsRegistrationsPerClass)
{
    Recorder a("a"), b("b");
    a.AddListener(nullptr, &Recorder::OnEvent);
    b.AddListener(nullptr, &Recorder::OnEvent);
    b.AddListener(nullptr, &Recorder::OnOther);
    std::string text = CaptureImGuiText([&] { events->DrawImGui(); });
    // The inspector prints the readable class name with its count; OtherMessage sits in an unnamed
    // namespace, so only the end of its name is matched.
    EXPECT_NE(text.find("R37::GenericEvent:    2"), std::string::npos) << text;
    EXPECT_NE(text.find("OtherMessage:    1"), std::string::npos) << text;
}

TEST_F(EventSystemTest, RefusedRegistrationsAreLoggedAsWarningsAndAddNothing)
{
    struct Case
    {
        void (*registerIt)(Recorder&);
        std::string expectedLog;
    };
    const Case cases[] = {
        {[](Recorder& r) { r.AddListener(nullptr, &Recorder::OnNotAMessage); },
         "Failed to add listener for \"" + ReadableTypeName(typeid(NotAMessage)) +
             "\", message type was not inherited from BaseMessage.\n"},
        {[](Recorder& r) { r.AddListener(nullptr, &Stranger::OnEvent); },
         "Failed to add listener for \"" + ReadableTypeName(typeid(Stranger)) +
             "\", method was not a part of this class.\n"},
    };
    for (const Case& c : cases)
    {
        Recorder recorder("r");
        LogCapture log(TraceWarning);
        c.registerIt(recorder);
        EXPECT_EQ(log.Text(), c.expectedLog);
        EXPECT_EQ(Trace().level, TraceWarning);
    }
    EXPECT_NE(ReadableTypeName(typeid(Stranger)).find("Stranger"), std::string::npos);
    SendGeneric("x");
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(events->CountListeners(typeid(NotAMessage).name()), 0u);
    EXPECT_EQ(events->CountListeners(typeid(GenericEvent).name()), 0u);
}

TEST_F(EventSystemTest, AfterExitNothingIsDeliveredAndLateListenersDieQuietly)
{
    auto lateListener = std::make_unique<Recorder>("late");
    lateListener->AddListener(nullptr, &Recorder::OnEvent);
    // After the system's own Exit a listener that is still registered receives nothing.
    events->Exit();
    SendGeneric("after exit");
    EXPECT_TRUE(journal.empty());

    lateListener->AddListener(nullptr, &Recorder::OnEvent);
    EngineCore::GetInstance().Exit(); // deletes the EventSystem
    // The EventSystem is already deleted here, so this listener's destruction must not reach back
    // into it.
    lateListener.reset();
    Recorder orphan("orphan");
    orphan.AddListener(nullptr, &Recorder::OnEvent); // no EventSystem: ignored
    EXPECT_EQ(EngineCore::GetInstance().GetSystem<EventSystem>(), nullptr);
}
