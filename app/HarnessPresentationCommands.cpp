// Harness checks on what the player would see and hear: the sounds played
// (through the recording backend of headless runs), the camera that draws
// the world, and the state an animator is in.
//
//   expect-sound CLIP            CLIP was started at least once
//   expect-sound CLIP playing    CLIP is sounding now
//   expect-sound CLIP none       CLIP was never started
//   expect-camera PATH           the camera drawing the world is on PATH ("none": no camera draws)
//   expect-animator PATH STATE   the animator on PATH is in STATE on its base layer

#include <map>
#include <string>

#include "app/Harness.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene3d/Camera.h"

namespace app {

namespace {

// "ui/click ×2, sfx/pickup" — what did play, for a failure message.
std::string playedSummary(const engine::RecordingAudioBackend& recorder) {
    // A map keyed by clip name merges repeats and lists the clips in alphabetical order, so the
    // message does not show the order they were played in.
    std::map<std::string, int> counts;
    for (const auto& r : recorder.records()) ++counts[r.clip];
    if (counts.empty()) return "no sounds at all";
    std::string out;
    for (const auto& [clip, n] : counts)
        out += (out.empty() ? "" : ", ") + clip + (n > 1 ? " x" + std::to_string(n) : "");
    return out;
}

// Judges the sound at the moment the step runs: it returns Done or Failed and never Continue, so a
// script must let enough time pass before checking a sound that starts later.
StepResult expectSound(const ScriptLine& l, CommandContext& c) {
    auto* recorder = engine::audio(c.world).recording();
    // Without a recording there is no history to look at, so even "none" fails here instead of
    // passing unproven.
    if (!recorder) {
        c.failure = "expected a recording audio backend to check sounds against, found another backend";
        return StepResult::Failed;
    }
    const std::string& clip = l.args[0];
    // Leaving the second word out means the same as writing "played".
    const std::string how = l.args.size() > 1 ? l.args[1] : "played";
    const std::size_t started = recorder->count(clip);
    // Two separate facts are needed: started counts every start so far, while sounding tells
    // whether the clip can be heard now. A clip started twice that has run out gives started 2 and
    // sounding false, which meets "played" but neither "playing" nor "none".
    bool sounding = false;
    for (const auto* r : recorder->playing()) sounding = sounding || r->clip == clip;
    if (how == "played" && started == 0) {
        c.failure = "expected sound \"" + clip + "\" to have played, found " + playedSummary(*recorder);
        return StepResult::Failed;
    }
    if (how == "playing" && !sounding) {
        c.failure = "expected sound \"" + clip + "\" to be playing, found it " +
                    (started ? "played " + std::to_string(started) + " time(s) and ended" : "never played");
        return StepResult::Failed;
    }
    // This looks at the whole recording, so a clip that has already ended still fails the check.
    if (how == "none" && started != 0) {
        c.failure = "expected sound \"" + clip + "\" never to have played, found it played " +
                    std::to_string(started) + " time(s)";
        return StepResult::Failed;
    }
    return StepResult::Done;
}

// Both sides are compared as text. With no active camera found becomes "none", so "expect-camera
// none" passes through the same comparison as a path does.
StepResult expectCamera(const ScriptLine& l, CommandContext& c) {
    engine::Camera* active = engine::Camera::active(c.world);
    // Dereferenced unchecked: the validator registered below calls checkLeading with the same
    // trailing count, 0, and the two counts must stay equal.
    const std::string want = *leadingPart(l, 0);
    const std::string found = active ? active->object().path() : "none";
    if (found != want) {
        c.failure = "expected the world to be drawn by the camera on \"" + want + "\", found " +
                    (active ? "the one on \"" + found + "\"" : "no camera drawing");
        return StepResult::Failed;
    }
    return StepResult::Done;
}

// The last argument is the state and everything before it is the path, hence the trailing count of
// 1 here and in the validator.
StepResult expectAnimator(const ScriptLine& l, CommandContext& c) {
    const std::string path = *leadingPart(l, 1);
    const std::string& state = l.args.back();
    engine::Object* o = c.world.findByPath(path);
    // A missing object and an object without an animator both end as null; the message below tells
    // them apart by looking at o again.
    engine::Animator* animator = o ? o->getComponent<engine::Animator>() : nullptr;
    if (!animator) {
        c.failure = "expected an animator on \"" + path + "\" in state \"" + state + "\", found " +
                    (o ? "no animator on it" : "no such object");
        return StepResult::Failed;
    }
    // Layer 0 is the base layer, and it is asked for its state only if the animator has layers.
    const std::string current = animator->layerCount() > 0 ? animator->currentState(0) : "";
    if (current != state) {
        c.failure = "expected the animator on \"" + path + "\" in state \"" + state + "\", found \"" + current + "\"";
        // A state being blended into does not satisfy the check, since only currentState is
        // compared. The message names it so that a step run too early can be told from a wrong
        // state.
        if (animator->isInTransition(0)) c.failure += " (blending into \"" + animator->nextState(0) + "\")";
        return StepResult::Failed;
    }
    return StepResult::Done;
}

// Initialising this constant runs the lambda, which registers the three commands during static
// initialisation. Each pairs a validator, returning an empty string for a good line or the usage
// text, with the function that carries the step out.
const bool registered = [] {
    Harness::registerCommand(
        "expect-sound", HarnessCommand{[](const ScriptLine& l) -> std::string {
                                        // Unknown words have to be refused here: expectSound tests
                                        // only for these three, so any other word would match no
                                        // failure case and come out as Done.
                                        const bool ok = l.args.size() == 1 ||
                                                        (l.args.size() == 2 && (l.args[1] == "playing" || l.args[1] == "none" ||
                                                                                l.args[1] == "played"));
                                        return ok ? "" : "usage: expect-sound CLIP [played|playing|none]";
                                    },
                                    expectSound});
    Harness::registerCommand("expect-camera", HarnessCommand{[](const ScriptLine& l) -> std::string {
                                                              return checkLeading(l, 0, "usage: expect-camera PATH|none");
                                                          },
                                                          expectCamera});
    Harness::registerCommand("expect-animator", HarnessCommand{[](const ScriptLine& l) -> std::string {
                                                                // At least two arguments are required, one for the
                                                                // path and one for the state, before checkLeading
                                                                // looks at the path part.
                                                                return l.args.size() >= 2
                                                                           ? checkLeading(l, 1, "usage: expect-animator PATH STATE")
                                                                           : "usage: expect-animator PATH STATE";
                                                            },
                                                            expectAnimator});
    return true;
}();

}  // namespace

}  // namespace app
