// Harness command for the game's ad manager: whether this run has brought
// the ad networks up. What the networks were asked and which ads are on the
// screen are the services commands' business (expect-request, expect-ad).
//
//   expect-ads initialized          the consent step (or a placement) initialised the networks
//   expect-ads not-initialized      nothing has initialised them in this run

#include "app/Harness.h"
#include "engine/core/World.h"
#include "game/ads/AdManagement.h"

namespace app {

namespace {

const bool registered = (Harness::registerCommand(
                             "expect-ads",
                             HarnessCommand{[](const ScriptLine& l) {
                                             return l.args.size() == 1 && (l.args[0] == "initialized" ||
                                                                           l.args[0] == "not-initialized")
                                                        ? std::string()
                                                        : std::string("usage: expect-ads initialized|not-initialized");
                                         },
                                         [](const ScriptLine& l, CommandContext& c) {
                                             const game::AdManagement* ads = game::AdManagement::instance.get();
                                             const bool want = l.args[0] == "initialized";
                                             if (!ads) {
                                                 c.failure = std::string("expected the ads to be ") + l.args[0] +
                                                             ", found no AdManagement in this run";
                                                 return StepResult::Failed;
                                             }
                                             if (ads->isAdInitialized == want) return StepResult::Done;
                                             c.failure = std::string("expected the ads to be ") + l.args[0] +
                                                         ", found them " +
                                                         (ads->isAdInitialized ? "initialized" : "not initialized");
                                             return StepResult::Failed;
                                         }}),
                         true);

}  // namespace

}  // namespace app
