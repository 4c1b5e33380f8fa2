/*
 * Checks the order in which a World calls its components and how scenes, templates and handles
 * behave around that order. A Probe component appends a line to the shared g_log from each
 * callback, so a test drives the world with step or AwakePending and compares the log with the
 * sequence it wants. The fixture empties the log and registers Probe before each of its tests.
 * Later tests build objects from JSON instead, which needs the component types registered first,
 * and check how names in the data turn into handles and bound methods, or into error messages.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Global because the loader creates Probes too, and those have no link back to a test. A test
// outside the fixture that reads it has to clear it first, or lines from an earlier test would be
// compared as well.
std::vector<std::string> g_log;

struct Probe : Component {
    std::string id;
    Handle<GameObject> other;
    // Data can set just the fields listed here; another key, such as "idd", is a load error.
    static void Describe(Fields<Probe>& f) { f("id", &Probe::id)("other", &Probe::other); }
    void Awake() override { g_log.push_back("awake " + id); }
    void Start() override { g_log.push_back("start " + id); }
    void Update() override { g_log.push_back("update " + id); }
    void OnDestroy() override { g_log.push_back("destroy " + id); }
    void OnApplicationPause(bool p) override { g_log.push_back(std::string(p ? "pause " : "resume ") + id); }
};

struct LifecycleTest : ::testing::Test {
    World w;
    void SetUp() override {
        g_log.clear();
        RegisterComponent<Probe>("Probe");
    }
    // The id is written after AddComponent returns, so these tests rely on Awake being held back
    // until AwakePending or the next step. If AddComponent ran it at once, the log would read
    // "awake " with no id.
    GameObject& make(const std::string& id) {
        GameObject& o = w.CreateObject(id);
        o.AddComponent<Probe>().id = id;
        return o;
    }
};

// The log is grouped by phase, not by object: both awakes, both starts, then both updates, with
// objects in creation order inside each phase.
TEST_F(LifecycleTest, EveryAwakeRunsBeforeAnyStartAndStartBeforeTheFirstUpdate) {
    make("a");
    make("b");
    w.AwakePending();
    w.step(1.0f / 60);
    std::vector<std::string> want{"awake a", "awake b", "start a", "start b", "update a", "update b"};
    EXPECT_EQ(g_log, want);
}

TEST_F(LifecycleTest, ObjectMadeDuringAFrameStartsBeforeItsNextFrame) {
    make("a");
    w.step(1.0f / 60);
    g_log.clear();
    make("late");
    // Awake can be run between frames on its own; Start still waits for the next step, where it
    // comes before the updates of all objects, including the older "a".
    w.AwakePending();
    EXPECT_EQ(g_log, std::vector<std::string>{"awake late"});
    g_log.clear();
    w.step(1.0f / 60);
    std::vector<std::string> want{"start late", "update a", "update late"};
    EXPECT_EQ(g_log, want);
}

TEST_F(LifecycleTest, InactiveObjectsAwakeWhenFirstShownAndGetNoUpdates) {
    GameObject& o = make("hidden");
    // Switched off before its pending Awake has run, so the first step logs nothing at all.
    // Showing it later makes up the whole sequence within one step.
    o.SetActive(false);
    w.step(1.0f / 60);
    EXPECT_TRUE(g_log.empty());
    o.SetActive(true);
    w.step(1.0f / 60);
    std::vector<std::string> want{"awake hidden", "start hidden", "update hidden"};
    EXPECT_EQ(g_log, want);
}

TEST_F(LifecycleTest, DestroyHappensAtTheEndOfTheFrameAndHandlesTurnNull) {
    GameObject& a = make("a");
    Handle<GameObject> h = a.handle();
    Handle<Probe> hp = HandleTo(a.GetComponent<Probe>());
    w.step(1.0f / 60);
    // Destroy just marks the object. The handle stays valid, and the object still gets its update
    // in the coming step before it is destroyed at the end of it.
    Destroy(a);
    EXPECT_TRUE(h);
    g_log.clear();
    w.step(1.0f / 60);
    EXPECT_EQ(g_log, (std::vector<std::string>{"update a", "destroy a"}));
    EXPECT_FALSE(h);
    EXPECT_FALSE(hp);
    EXPECT_EQ(h.get(), nullptr);
    // Once the target is gone, get() gives null quietly while the arrow throws, so code that may
    // outlive its target has to test the handle first.
    EXPECT_THROW((void)hp->id, std::logic_error);
}

TEST_F(LifecycleTest, DelayedDestroyCountsGameTimeAndChildrenGoWithTheParent) {
    GameObject& a = make("a");
    GameObject& child = make("child");
    child.transform().setParent(&a.transform());
    Handle<GameObject> hc = child.handle();
    w.step(0.1f);
    w.Destroy(&a, 0.5f);
    // With the scale at 0, a hundred steps pass 10 seconds of real time but no game time, so the
    // 0.5 second delay does not run down.
    w.time().timeScale = 0;
    for (int i = 0; i < 100; ++i)
        w.step(0.1f);
    EXPECT_TRUE(hc);
    w.time().timeScale = 1;
    // Four steps bring 0.4 of the 0.5 seconds, so the child is still there; the fifth reaches 0.5
    // and takes parent and child together.
    for (int i = 0; i < 4; ++i)
        w.step(0.1f);
    EXPECT_TRUE(hc);
    w.step(0.1f);
    EXPECT_FALSE(hc);
    EXPECT_TRUE(w.objects().empty());
}

TEST_F(LifecycleTest, ApplicationPauseReachesLiveComponents) {
    make("a");
    w.step(1.0f / 60);
    g_log.clear();
    w.ApplicationPause(true);
    w.ApplicationPause(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"pause a", "resume a"}));
}

TEST_F(LifecycleTest, TimeIsScaledAndCapped) {
    // A one second step is cut to a deltaTime of 1/3. The cap also holds for the game clock, which
    // stays at 1/3 after the paused step, but not for realtimeSinceStartup, which adds up the full
    // 1.0 + 0.1.
    w.step(1.0f);
    EXPECT_FLOAT_EQ(w.time().deltaTime, 1.0f / 3.0f);
    w.time().timeScale = 0;
    w.step(0.1f);
    EXPECT_EQ(w.time().deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(w.time().unscaledDeltaTime, 0.1f);
    EXPECT_NEAR(w.time().time, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(w.time().realtimeSinceStartup, 1.1, 1e-6);
    EXPECT_EQ(w.time().frameCount, 2u);
}

TEST_F(LifecycleTest, WorldPositionFollowsParents) {
    GameObject& p = w.CreateObject("p");
    GameObject& c = w.CreateObject("c", &p.transform());
    p.transform().setLocalPosition({1, 2, 0});
    // A quarter turn carries the child's local (1, 0) to (0, 1); added to the parent's (1, 2) this
    // gives the world position (1, 3).
    p.transform().setLocalEulerAngles({0, 0, 90});
    c.transform().setLocalPosition({1, 0, 0});
    Vec3 wp = c.transform().position();
    EXPECT_NEAR(wp.x, 1, 1e-5);
    EXPECT_NEAR(wp.y, 3, 1e-5);
    c.transform().setPosition({5, 5, 0});
    EXPECT_NEAR(c.transform().position().x, 5, 1e-5);
    EXPECT_NEAR(c.transform().position().y, 5, 1e-5);
    // Detaching keeps the world position: under the turned parent the local position was (3, -4),
    // and without a parent it becomes (5, 5).
    c.transform().setParent(nullptr);
    EXPECT_NEAR(c.transform().localPosition().x, 5, 1e-5);
}

// Scenes: built from data, replaced at the end of the frame that asks, with
// kept objects surviving.
struct SceneTest : LifecycleTest {
    void SetUp() override {
        // The base SetUp must run too, since the builder's JSON names the Probe type it registers.
        LifecycleTest::SetUp();
        w.setSceneBuilder([](World& world, int index) {
            // The index is spliced into the id, so scene 0 holds "A0" and scene 1 "A1". A refers
            // to B, which comes later in the list, so references can be resolved only after the
            // objects exist.
            Json scene = Json::parse(R"({"objects": [
                {"name": "A", "components": [{"type": "Probe", "id": "A)" +
                                     std::to_string(index) +
                                     R"(", "other": "B"}]},
                {"name": "B", "tag": "enemy", "position": [1, 2], "children": [{"name": "C"}]}]})");
            BuildScene(world, scene, "scene" + std::to_string(index));
        });
    }
};

TEST_F(SceneTest, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsKeptObjects) {
    w.LoadSceneNow(0);
    GameObject* a = w.Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetComponent<Probe>()->other.get(), w.Find("B"));
    EXPECT_EQ(w.FindWithTag("enemy"), w.Find("B"));
    // C has no position of its own and sits at its parent B, at y = 2.
    EXPECT_FLOAT_EQ(w.Find("C")->transform().position().y, 2);
    GameObject& keeper = make("keeper");
    w.KeepAcrossLoads(&keeper);
    Handle<GameObject> oldA = a->handle();
    w.step(1.0f / 60);
    g_log.clear();
    // Unlike LoadSceneNow, this is a request that the next step carries out at its end. The log
    // was cleared just before, so the counts below cover that step alone, in which the new scene
    // is also awakened.
    w.LoadScene(1);
    EXPECT_TRUE(oldA); // not before the frame ends
    w.step(1.0f / 60);
    EXPECT_FALSE(oldA);
    EXPECT_EQ(w.sceneIndex(), 1);
    EXPECT_NE(w.Find("keeper"), nullptr);
    EXPECT_EQ(w.Find("A")->GetComponent<Probe>()->id, "A1");
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "destroy keeper"), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "awake A1"), 1);
}

TEST(LoaderErrors, NameTheFileTheObjectAndTheField) {
    World w;
    RegisterComponent<Probe>("Probe");
    struct Case {
        const char* scene;
        const char* message;
    } cases[] = {
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","idd":"a"}]}]})",
         "s.json: object 'X': component 'Probe': field 'idd': unknown field"},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","id":3}]}]})",
         "s.json: object 'X': component 'Probe': field 'id': expected a string"},
        {R"({"objects":[{"name":"X","components":[{"type":"Nope"}]}]})",
         "s.json: object 'X': component 'Nope': unknown component type"},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","other":"Missing"}]}]})",
         "s.json: object 'X': component 'Probe': field 'other': no object named 'Missing'"},
        {R"({"objects":[{"name":"P","children":[{"name":"X","position":[1]}]}]})",
         "s.json: object 'P/X': field 'position': expected an array of 3 numbers"},
        {R"({"objects":[{"name":"X","template":"does-not-exist"}]})",
         "does-not-exist.json: cannot open the file"},
    };
    for (const Case& c : cases) {
        try {
            BuildScene(w, Json::parse(c.scene), "s.json");
            ADD_FAILURE() << "no error for " << c.scene;
        } catch (const LoadError& e) {
            // Looks for the message as a part of the text, so the error may say more around it. An
            // exception of another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Templates, InstantiateCopiesTheTreeWithReferencesInsideTheCopy) {
    World w;
    RegisterComponent<Probe>("Probe");
    g_log.clear();
    const Template& t = w.assets().addTemplate("car", Json::parse(R"({"name": "Car", "tag": "enemy",
        "components": [{"type": "Probe", "id": "car", "other": "Wheel"}],
        "children": [{"name": "Wheel", "position": [0, -1, 0]}]})"));
    GameObject& a = w.Instantiate(t, {3, 4, 0});
    // This form takes no world, yet the copy lands in w, as the tag count below shows.
    GameObject& b = Instantiate(t, {-3, 4, 0});
    // Instantiate has run Awake by the time it returns, with no step or AwakePending in between.
    EXPECT_EQ(g_log, (std::vector<std::string>{"awake car", "awake car"}));
    EXPECT_EQ(a.GetComponent<Probe>()->other.get(), &a.transform().child(0)->gameObject());
    // Both copies hold an object named "Wheel". A lookup by name across the world could give b the
    // wheel of a; the reference has to stay inside its own copy.
    EXPECT_EQ(b.GetComponent<Probe>()->other.get(), &b.transform().child(0)->gameObject());
    EXPECT_FLOAT_EQ(b.transform().child(0)->position().x, -3);
    // The wheel's local y of -1 is added to the copy's 4.
    EXPECT_FLOAT_EQ(b.transform().child(0)->position().y, 3);
    EXPECT_EQ(w.FindAllWithTag("enemy").size(), 2u);
}

} // namespace

namespace {
struct Clicker : Component {
    int clicks = 0;
    std::vector<MethodRef> onClick;
    void Click() { ++clicks; }
    static void Describe(Fields<Clicker>& f) {
        // Fields and methods are registered by name in one chain; the method name is what "method"
        // in the data is matched against.
        f("onClick", &Clicker::onClick).method("Click", &Clicker::Click);
    }
};

TEST(Methods, DataBindsAMethodByNameAndTheCallIsSafeAfterTheTargetIsGone) {
    World w;
    RegisterComponent<Clicker>("Clicker");
    BuildScene(w, Json::parse(R"({"objects":[
        {"name":"Button","components":[{"type":"Clicker","onClick":[{"target":"Hub","method":"Click"}]}]},
        {"name":"Hub","components":[{"type":"Clicker"}]}]})"),
               "s.json");
    Clicker* button = w.Find("Button")->GetComponent<Clicker>();
    Clicker* hub = w.Find("Hub")->GetComponent<Clicker>();
    button->onClick[0]();
    EXPECT_EQ(hub->clicks, 1);
    // The object goes in the step below, after which the raw hub pointer must not be used. The
    // button's MethodRef notices the loss and its call does nothing.
    Destroy(w.Find("Hub"));
    w.step(0.1f);
    button->onClick[0](); // no crash, nothing to call
    try {
        BuildScene(w, Json::parse(R"({"objects":[{"name":"B","components":[{"type":"Clicker",
            "onClick":[{"target":"B","method":"Nope"}]}]}]})"),
                   "t.json");
        ADD_FAILURE();
    } catch (const LoadError& e) {
        // The message gives the index within the list, so one bad entry among several can be
        // found.
        EXPECT_NE(std::string(e.what()).find("field 'onClick[0]': object 'B' has no method 'Nope'"),
                  std::string::npos)
            << e.what();
    }
}
} // namespace

namespace {
TEST(Templates, PlacedInASceneTheyReferToTheScenesObjects) {
    World w;
    RegisterComponent<Probe>("Probe");
    w.assets().addTemplate("panel", Json::parse(R"({"name": "Panel",
        "components": [{"type": "Probe", "id": "panel", "other": "Hub"}]})"));
    // The panel's "Hub" is not part of the template and is listed after it, so the name is looked
    // up among the scene's objects once they exist. The position in the scene entry places the
    // panel's root.
    BuildScene(w, Json::parse(R"({"objects":[{"template":"panel","position":[1,2,0]},{"name":"Hub"}]})"),
               "s.json");
    GameObject* panel = w.Find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetComponent<Probe>()->other.get(), w.Find("Hub"));
    EXPECT_FLOAT_EQ(panel->transform().position().x, 1);
}
} // namespace

namespace {
struct Speaker : Component {};
struct Listener : Component {
    Handle<Speaker> speaker;
    static void Describe(Fields<Listener>& f) { f("speaker", &Listener::speaker); }
};

// A data fault names the type as data spells it, whether the loader finds it
// or a component asks for what every valid scene gives.
TEST(MissingParts, AreNamedAsDataNamesThem) {
    World w;
    // Registered under a name other than the C++ one, so the messages below can match only if they
    // use the registered name.
    RegisterComponent<Speaker>("AudioSpeaker");
    RegisterComponent<Listener>("Listener");
    // Turns a missing exception into the text "no error", so that case shows up as a mismatch in
    // the comparison.
    auto message = [&](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_NE(message([&] {
                  BuildScene(w, Json::parse(R"({"objects":[
            {"name":"Ear","components":[{"type":"Listener","speaker":"Box"}]},{"name":"Box"}]})"),
                             "s.json");
              }).find("object 'Box' has no AudioSpeaker"),
              std::string::npos);
    GameObject& box = w.CreateObject("Crate");
    // Compared whole, unlike the loader's message above: Require names the object and the type and
    // adds nothing around them.
    EXPECT_EQ(message([&] { box.Require<Speaker>(); }), "object 'Crate' has no AudioSpeaker");
    box.AddComponent<Speaker>();
    EXPECT_EQ(&box.Require<Speaker>(), box.GetComponent<Speaker>());
}
} // namespace
