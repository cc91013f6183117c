// Button listeners (added by code and bound in scenes), hold buttons'
// press and release, and listeners that name a method their target lacks.

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/PointerBindings.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Slider.h"
#include "support/TestComponents.h"
#include "UiTestWorld.h"

using namespace uitest;
using engine::Button;
using engine::Object;
using engine::PointerBindings;

namespace {

// The fixture root is a macro that has to be defined when the tests are built.
const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/ui";

// The method calls a Recorder noted, without its lifecycle hooks.
std::vector<std::string> pings() {
    // Keeps the journal's order. The match is on a part of the entry, so calls with an argument,
    // such as "clicks:Ping 4", are kept too.
    std::vector<std::string> out;
    for (const auto& entry : testing_support::journal())
        if (entry.find(":Ping") != std::string::npos) out.push_back(entry);
    return out;
}

// Listener bookkeeping: what a sequence of adds and removes leaves to run.
struct ListenerCase {
    const char* name;
    // Gets the event and the ids of three listeners added in order (a, b, c); returns what should run.
    std::function<std::string(engine::UiEvent<>&, const std::vector<engine::UiEvent<>::ListenerId>&)> edit;
};

// Runs the one test body below once for each ListenerCase.
class ButtonListeners : public ::testing::TestWithParam<ListenerCase> {};

TEST_P(ButtonListeners, RunWhatIsLeftInOrder) {
    UiWorld w;
    Object& canvas = w.canvas("Canvas");
    Object& o = w.imageElement(canvas, "B", {0, 0}, {200, 100});
    auto& button = o.addComponent<Button>();
    std::string ran;
    std::vector<engine::UiEvent<>::ListenerId> ids;
    // Each listener appends its own letter, so the resulting string shows both which ones ran and
    // in what order. The letter is captured by value because the loop variable is gone by the time
    // of the tap.
    for (char name : std::string("abc")) ids.push_back(button.OnClick.addListener([&ran, name] { ran += name; }));
    // Edits the listeners before the tap and returns the letters expected to be left, making its
    // own checks on the way.
    const std::string expected = GetParam().edit(button.OnClick, ids);
    w.step();
    w.tap(o);
    EXPECT_EQ(ran, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, ButtonListeners,
    ::testing::Values(
        ListenerCase{"AllThree", [](auto&, const auto&) { return std::string("abc"); }},
        ListenerCase{"RemoveTheMiddleOne",
                     [](auto& e, const auto& ids) {
                         EXPECT_TRUE(e.removeListener(ids[1]));
                         return std::string("ac");
                     }},
        ListenerCase{"RemoveTwiceIsRefused",
                     [](auto& e, const auto& ids) {
                         EXPECT_TRUE(e.removeListener(ids[0]));
                         // An id is spent once its listener is removed: the second attempt returns
                         // false and must not take a neighbour with it, so "b" and "c" still run.
                         EXPECT_FALSE(e.removeListener(ids[0]));
                         return std::string("bc");
                     }},
        ListenerCase{"RemoveAll",
                     [](auto& e, const auto&) {
                         e.removeAllListeners();
                         EXPECT_EQ(e.listenerCount(), 0u);
                         return std::string();
                     }},
        ListenerCase{"RemoveAllThenAddOne",
                     [](auto& e, const auto&) {
                         e.removeAllListeners();
                         // This listener appends nothing, so the expected string is empty although
                         // one listener is registered; the count is what proves it was added.
                         e.addListener([] {});
                         EXPECT_EQ(e.codeListenerCount(), 1u);
                         return std::string();
                     }}),
    CaseName());

TEST(ButtonEvents, ChangesMadeWhileClickingCountFromTheNextClick) {
    UiWorld w;
    Object& o = w.imageElement(w.canvas("Canvas"), "B", {0, 0}, {200, 100});
    auto& button = o.addComponent<Button>();
    int late = 0;
    // Declared before the listener, which captures it by reference: the id is known only once
    // addListener has returned, and it is read only at the click.
    engine::UiEvent<>::ListenerId self = 0;
    self = button.OnClick.addListener([&] {
        // Removes the listener that is running and adds another during the same click. The first
        // click must finish without calling the new one, which leaves late at 0; the second calls
        // it once, and the old one is gone.
        button.OnClick.removeListener(self);
        button.OnClick.addListener([&late] { ++late; });
    });
    EXPECT_TRUE(button.click());
    EXPECT_EQ(late, 0);
    EXPECT_TRUE(button.click());
    EXPECT_EQ(late, 1);
    EXPECT_EQ(button.OnClick.codeListenerCount(), 1u);
}

TEST(ButtonEvents, AListenerAddedForAComponentFailsInThatComponentsName) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    UiWorld w;
    Object& o = w.imageElement(w.canvas("Canvas"), "ActionButton", {0, 0}, {200, 100});
    auto& button = o.addComponent<Button>();
    Object& marker = w.world.createObject("Marker");
    auto& listening = marker.addComponent<testing_support::Recorder>();
    engine::Ref<testing_support::Recorder> self = &listening;
    // Passing the component along with the callback ties the two together, so a failure is
    // reported as the Recorder's on "Marker" and not only as the button's. Target is deliberately
    // never set, so using it fails.
    button.OnClick.addListener(listening, [self] { self->Target->setActive(false); });
    int others = 0;
    button.OnClick.addListener([&others] { ++others; });

    // The failure stays inside the event: click() still returns true.
    EXPECT_TRUE(button.click());
    EXPECT_TRUE(log->contains("MissingReference: field \"Target\" is not set (Recorder on \"Marker\", listening to "
                              "Button.OnClick on \"Canvas/ActionButton\")"));
    EXPECT_EQ(others, 1) << "the next listener still runs";
}

TEST(ButtonEvents, AListenerOfADestroyedComponentIsNoLongerCalled) {
    UiWorld w;
    Object& o = w.imageElement(w.canvas("Canvas"), "B", {0, 0}, {200, 100});
    auto& button = o.addComponent<Button>();
    Object& marker = w.world.createObject("Marker");
    int calls = 0;
    // Tied to a component of Marker, so the listener's life follows that object and not the
    // button's.
    button.OnClick.addListener(marker.addComponent<testing_support::Counter>(), [&calls] { ++calls; });
    EXPECT_TRUE(button.click());
    EXPECT_EQ(calls, 1);

    // Like its delayed calls, the listener lasts until the object is gone at the end of the frame.
    w.world.destroy(marker);
    EXPECT_TRUE(button.click());
    EXPECT_EQ(calls, 2);
    w.step();
    EXPECT_TRUE(button.click());
    EXPECT_EQ(calls, 2);
    // The entry itself is gone, not merely skipped when the button is clicked.
    EXPECT_EQ(button.OnClick.codeListenerCount(), 0u);
}

TEST(ButtonEvents, ACloneKeepsSceneListenersButNotCodeOnes) {
    testing_support::clearJournal();
    UiWorld w;
    Object& holder = w.world.createObject("Holder");
    // The label goes in front of the method in the journal, which gives the "bound:Ping" expected
    // below.
    holder.addComponent<testing_support::Recorder>().label = "bound";
    Object& o = w.imageElement(w.canvas("Canvas"), "B", {0, 0}, {200, 100});
    auto& button = o.addComponent<Button>();
    engine::MethodBinding binding;
    binding.target = engine::Ref<engine::Component>(holder.getComponent<testing_support::Recorder>());
    binding.method = "Ping";
    button.OnClick.addSceneListener(binding);
    int codeRuns = 0;
    button.OnClick.addListener([&codeRuns] { ++codeRuns; });

    // Cloned under the original's own parent, or as a root object if it has none.
    Object* copy = w.world.clone(o, o.transform().parent() ? &o.transform().parent()->object() : nullptr);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->getComponent<Button>();
    EXPECT_EQ(copied->OnClick.sceneListeners().size(), 1u);
    EXPECT_EQ(copied->OnClick.codeListenerCount(), 0u);
    EXPECT_TRUE(copied->click());
    EXPECT_EQ(codeRuns, 0);
    // Exactly one entry, because only the copy was clicked. Its binding still points at the
    // original holder, which lies outside the cloned object.
    EXPECT_EQ(pings(), std::vector<std::string>{"bound:Ping"});

    // Clearing code listeners leaves the scene-bound one; clearing scene listeners removes it.
    button.OnClick.removeAllListeners();
    EXPECT_EQ(button.OnClick.listenerCount(), 1u);
    button.OnClick.clearSceneListeners();
    EXPECT_EQ(button.OnClick.listenerCount(), 0u);
}

// Loads the UiButtons scene for each test and steps once, so tests begin with the scene's objects
// in place and an empty journal.
struct UiButtonScene : ::testing::Test {
    UiWorld w;
    void SetUp() override {
        // The journal is shared by tests in the same process, so calls noted by an earlier one
        // would otherwise turn up in pings().
        testing_support::clearJournal();
        w.world.assets().addRootFront(kFixtures);
        // A fatal failure here makes the test body be skipped, so the unchecked lookups below do
        // not run on a scene that failed to load.
        ASSERT_TRUE(w.world.loadSceneNow("UiButtons"));
        w.step();
    }
    // The path must name an object with a Counter; neither lookup is checked for null.
    int count(const char* object) { return w.world.findByPath(object)->getComponent<testing_support::Counter>()->Value; }
    Object& at(const char* path) { return *w.world.findByPath(path); }
};

TEST_F(UiButtonScene, AButtonWithTwoBindingsRunsBoth) {
    // The tap lands on the button's child, so the click has to find its way up to the button. The
    // second tap goes to the button directly.
    w.tap(at("Canvas/Twice/Caption"));
    EXPECT_EQ(count("Counter"), 1);
    EXPECT_EQ(pings(), std::vector<std::string>{"clicks:Ping 4"});
    w.tap(at("Canvas/Twice"));
    EXPECT_EQ(count("Counter"), 2);
}

TEST_F(UiButtonScene, AHoldButtonSeesDownThenUp) {
    auto* bindings = at("Canvas/Hold").getComponent<PointerBindings>();
    const glm::vec2 c = w.centre(at("Canvas/Hold"));
    // The same touch id, 7, has to be used for the move and the end, since it ties the release to
    // this press.
    w.input->beginTouch(7, c);
    w.step();
    EXPECT_EQ(count("Downs"), 1);
    EXPECT_EQ(count("Ups"), 0);
    EXPECT_TRUE(bindings->isHeld());
    w.step(30);  // held for half a second: no more events
    EXPECT_EQ(count("Downs"), 1);
    EXPECT_EQ(count("Ups"), 0);
    // Released away from the button: the release still comes.
    w.input->moveTouch(7, {5, 5});
    w.step();
    w.input->endTouch(7, {5, 5});
    w.step();
    EXPECT_EQ(count("Ups"), 1);
    EXPECT_FALSE(bindings->isHeld());
}

TEST_F(UiButtonScene, AHoldButtonLetGoWhenHiddenHearsNoRelease) {
    const glm::vec2 c = w.centre(at("Canvas/Hold"));
    w.input->beginTouch(7, c);
    w.step();
    // Hidden before the step that would deliver the release, so the button is inactive by the time
    // the touch ends. It must drop its held state all the same, or it would look pressed when
    // shown again.
    at("Canvas/Hold").setActive(false);
    w.input->endTouch(7, c);
    w.step();
    EXPECT_EQ(count("Downs"), 1);
    EXPECT_EQ(count("Ups"), 0);
    EXPECT_FALSE(at("Canvas/Hold").getComponent<PointerBindings>()->isHeld());
}

// A component of its own on the hold button hears the same press and release.
class HoldWatcher : public engine::Component {
public:
    int downs = 0, ups = 0;
    // Counts calls without doing anything else, so a test can compare them with what the scene's
    // bindings counted.
    void onPointerDown(const engine::PointerEvent&) override { ++downs; }
    void onPointerUp(const engine::PointerEvent&) override { ++ups; }
};

TEST_F(UiButtonScene, ComponentHooksOnTheHoldButtonSeeDownAndUp) {
    // Added next to the button's PointerBindings after the scene has loaded. Both must hear the
    // tap, so neither may keep the event from the other.
    auto& watcher = at("Canvas/Hold").addComponent<HoldWatcher>();
    w.tap(at("Canvas/Hold"));
    EXPECT_EQ(watcher.downs, 1);
    EXPECT_EQ(watcher.ups, 1);
    EXPECT_EQ(count("Downs"), 1);
    EXPECT_EQ(count("Ups"), 1);
}

TEST_F(UiButtonScene, ASliderPassesItsValueToAFloatListener) {
    auto* slider = at("Canvas/Slider").getComponent<engine::Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_FALSE(w.world.settings().hasKey("MusicVolume")) << "a scene value is not a change";
    // The change runs the scene's listener, which stores the value under "MusicVolume". Loading
    // the scene with 0.25 must not do so, or opening it would overwrite the player's setting.
    slider->setValue(0.75f);
    EXPECT_FLOAT_EQ(w.world.settings().getFloat("MusicVolume"), 0.75f) << "the authored 0 gives way to the value";
}

TEST(ButtonSceneErrors, AListenerNamingAMissingMethodIsALoadError) {
    engine::World world;
    world.assets().addRootFront(kFixtures + "/broken");
    engine::SceneLoader loader(world, world.assets());
    const auto file = std::filesystem::path(kFixtures) / "broken/scenes/UiBadListener.json";
    // Checks the scene file without building it. The root above is added first so that assets are
    // looked up in the broken fixtures.
    const auto errors = loader.check(file, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // A JSON pointer with indexes from zero: the second object, its first child, that child's
    // third component, and the method of its first OnClick entry.
    EXPECT_EQ(errors[0].pointer, "/objects/1/children/0/components/2/OnClick/0/method");
    EXPECT_NE(errors[0].message.find("has no method \"Nope\""), std::string::npos) << errors[0].message;

    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    EXPECT_FALSE(world.loadSceneNow("UiBadListener"));
    EXPECT_EQ(world.findByPath("Canvas/Button"), nullptr) << "a scene with an error builds nothing";
}

TEST(ButtonSceneErrors, AMissingSpriteIsALoadErrorAndAWarningWhenSetByCode) {
    engine::World world;
    world.assets().addRootFront(kFixtures + "/broken");
    engine::SceneLoader loader(world, world.assets());
    const auto errors = loader.check(std::filesystem::path(kFixtures) / "broken/scenes/UiMissingSprite.json", nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("ui/nowhere"), std::string::npos) << errors[0].message;

    // At run time a bad path shows a placeholder and is reported once.
    auto cap = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(cap);
    engine::Object& o = world.createObject("Icon");
    auto& image = o.addComponent<engine::Image>();
    image.setSprite("ui/nowhere");
    EXPECT_TRUE(image.showsPlaceholder());
    // Asked twice on purpose, so the count of 1 below shows that repeated use does not repeat the
    // warning.
    EXPECT_TRUE(image.showsPlaceholder());
    EXPECT_EQ(cap->count("Image on \"Icon\": no sprite \"ui/nowhere\" under assets/sprites; a placeholder is shown"), 1u);
    // The broken fixtures stay registered; this adds a root in which "ui/square" can be found.
    // Setting a sprite that exists must end the placeholder state left by the bad path.
    world.assets().addRootFront(kFixtures);
    image.setSprite("ui/square");
    EXPECT_FALSE(image.showsPlaceholder());
}

}  // namespace
