// The action button offered while the player stands in a volume: how each
// way of binding and withdrawing leaves the button's click.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/core/ActionButtonOffer.h"
#include "support/TestComponents.h"

using game::ActionButtonOffer;
using game::OnOffer;
using game::OnWithdraw;
using testing_support::Counter;

namespace {

// Checks which listeners a shared button runs after a task has offered and withdrawn it in
// different ways. OfferWorld holds one hidden button with a foreign listener already on it, and a
// Counter as the offering task. enter() and leave() go through one ActionButtonOffer, so bindings
// remembered from an earlier entry affect the next one. Comparing task.Value with others after a
// click shows whether a mode touched only its own binding or the whole list.
struct OfferWorld {
    engine::World world;
    engine::Object& buttonObject = world.createObject("ActionButton");
    engine::Button& button = buttonObject.addComponent<engine::Button>();
    Counter& task = world.createObject("Marker").addComponent<Counter>();
    int others = 0;  // a listener another component put on the same button
    ActionButtonOffer offer;

    OfferWorld() {
        buttonObject.setActive(false);
        button.OnClick.addListener([this] { ++others; });
    }
    bool enter(OnOffer how) { return offer.offer(task, &button, &Counter::Add, how); }
    void leave(OnWithdraw how) { offer.withdraw(&button, how); }
};

TEST(ActionButtonOffer, EnteringShowsTheButtonAndLeavingHidesIt) {
    OfferWorld w;
    EXPECT_TRUE(w.enter(OnOffer::BindOnce));
    EXPECT_TRUE(w.buttonObject.activeSelf());
    w.leave(OnWithdraw::KeepBindings);
    EXPECT_FALSE(w.buttonObject.activeSelf());
}

TEST(ActionButtonOffer, WhatAClickRunsAfterEnterLeaveEnter) {
    struct Case {
        OnOffer offer;
        OnWithdraw withdraw;
        int taskRuns;   // per click, after entering, leaving and entering again
        int otherRuns;  // the other listener
    };
    // Take BindAgain with KeepBindings: the first entry binds Add, leaving keeps it and the second
    // entry binds it again, so one click adds 2. ClearBindings and ClearThenBind empty the whole
    // list, which is why the other listener drops to 0 there.
    const Case cases[] = {
        {OnOffer::BindOnce, OnWithdraw::Unbind, 1, 1},
        {OnOffer::BindOnce, OnWithdraw::KeepBindings, 1, 1},
        {OnOffer::BindAgain, OnWithdraw::KeepBindings, 2, 1},  // one more binding per entry
        {OnOffer::BindAgain, OnWithdraw::Unbind, 1, 1},
        {OnOffer::BindOnce, OnWithdraw::ClearBindings, 1, 0},
        {OnOffer::ClearThenBind, OnWithdraw::KeepBindings, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offer " + std::to_string(static_cast<int>(c.offer)) + " withdraw " +
                     std::to_string(static_cast<int>(c.withdraw)));
        // A new world per row, because the counters and bindings would otherwise add up from row
        // to row.
        OfferWorld w;
        w.enter(c.offer);
        w.leave(c.withdraw);
        w.enter(c.offer);
        EXPECT_TRUE(w.button.click());
        EXPECT_EQ(w.task.Value, c.taskRuns);
        EXPECT_EQ(w.others, c.otherRuns);
    }
}

TEST(ActionButtonOffer, AfterUnbindingAClickNoLongerRunsTheTask) {
    OfferWorld w;
    w.enter(OnOffer::BindOnce);
    w.leave(OnWithdraw::Unbind);
    EXPECT_FALSE(w.button.click()) << "hidden";
    // Shown directly and not through the offer, so that nothing is bound again and the click
    // reveals just what the withdrawal left behind.
    w.buttonObject.setActive(true);  // another task shows the same button
    EXPECT_TRUE(w.button.click());
    EXPECT_EQ(w.task.Value, 0);
    EXPECT_EQ(w.others, 1);
}

TEST(ActionButtonOffer, BindingOnceBindsAgainWhenSomeoneClearedTheButton) {
    OfferWorld w;
    w.enter(OnOffer::BindOnce);
    // The list is emptied behind the offer's back. If BindOnce relied on its own record alone, it
    // would take the task as still bound and Value would stay 0.
    w.button.OnClick.removeAllListeners();  // another task took the button over
    w.enter(OnOffer::BindOnce);
    w.button.click();
    EXPECT_EQ(w.task.Value, 1);
}

TEST(ActionButtonOffer, WithoutAButtonNothingIsOfferedAndTheCallerStartsTheTask) {
    engine::World world;
    Counter& task = world.createObject("Marker").addComponent<Counter>();
    ActionButtonOffer offer;
    EXPECT_FALSE(offer.offer(task, engine::Ref<engine::Button>(), &Counter::Add));
    offer.withdraw(engine::Ref<engine::Button>(), OnWithdraw::ClearBindings);  // nothing to hide
    // An offer without a button must not leave a binding on record either.
    EXPECT_EQ(offer.bindings(), 0u);
}

TEST(ActionButtonOffer, ATaskThatFailsIsReportedAsTheOfferingComponents) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    OfferWorld w;
    auto& recorder = w.task.object().addComponent<testing_support::Recorder>();
    // Target is never set, so the callback fails on its first use. The report has to name the
    // Recorder that made the offer as well as the button that was clicked.
    w.offer.offer(recorder, &w.button, [&recorder] { recorder.Target->setActive(true); });
    w.button.click();
    EXPECT_TRUE(log->contains("MissingReference: field \"Target\" is not set (Recorder on \"Marker\", listening to "
                              "Button.OnClick on \"ActionButton\")"));
}

}  // namespace
