// Harness commands for the platform services: what the ad networks, the
// consent facility and the device were asked, the state of each ad, and the
// player's side of the platform's own screens (closing an ad, answering a
// consent form, leaving the app, losing the network).
//
//   expect-ad interstitial showing       the newest ad of a format is in a state
//   expect-ad banner@UNIT visible        ... of a format and unit ("visible", "hidden" for banners)
//   expect-request ads loadInterstitialAd UNIT
//   expect-event video onShowComplete Interstitial_Android: completed
//   expect-consent obtained
//   ad-close                             the player closes the full-screen ad showing now
//   ad-click interstitial                the player taps the newest visible ad of a format
//   consent-answer consent|decline       waits up to 10 s for a form, then answers it
//   app-state background|foreground
//   network none|carrier|local-area

#include <sstream>

#include "app/Harness.h"
#include "engine/core/World.h"
#include "engine/services/LocalServices.h"

namespace app {

namespace {

namespace svc = engine::services;

// Compared with unscaled time in consent-answer, so slowing or pausing the game does not stretch
// the wait. The failure text there spells out "10 s" by hand and has to change together with this
// value.
constexpr double kFormWaitSeconds = 10.0;

// The words expect-ad accepts. The last two are not states but the two values of a record's
// visible flag, and expectAd treats them apart. The others are compared with what adStateName
// returns, so a spelling here that differs from it would pass validation and then never match.
const std::vector<std::string>& adStates() {
    static const std::vector<std::string> states = {"created", "loading", "loaded",         "failed-to-load", "showing",
                                                    "closed",  "failed-to-show", "destroyed", "visible",       "hidden"};
    return states;
}

// Sets the failure text and returns Failed in one go, so a command can return this call directly
// when its service lookup gives null.
StepResult missingServices(CommandContext& c) {
    c.failure = "the local services are not installed in this run";
    return StepResult::Failed;
}

// "interstitial" or "banner@UNIT".
bool parseAdTarget(const std::string& text, svc::AdFormat& format, std::string& unit) {
    // Without an '@' the position is npos, and substr(0, npos) is the whole text, so one
    // expression covers both forms: "banner@UNIT" gives "banner" and "UNIT", "banner" gives
    // "banner" and an empty unit.
    const auto at = text.find('@');
    unit = at == std::string::npos ? "" : text.substr(at + 1);
    auto f = svc::adFormatFromName(text.substr(0, at));
    // "banner@" is refused because callers read an empty unit as "any unit"; a forgotten unit
    // would otherwise match every banner. On failure `format` is left unwritten, so callers may
    // use it only after a true result.
    if (!f || (at != std::string::npos && unit.empty())) return false;
    format = *f;
    return true;
}

// Visibility is added for banners because it is kept apart from the state: a banner can read
// "loaded hidden".
std::string describe(const svc::AdRecord& r) {
    std::string s = std::string(svc::adStateName(r.state));
    if (r.format == svc::AdFormat::Banner) s += r.visible ? " visible" : " hidden";
    return s;
}

// Returns an empty string for a good line and the complaint otherwise. The parsed format and unit
// are thrown away; expectAd parses the same argument again when it runs.
std::string validateAd(const ScriptLine& l) {
    svc::AdFormat f;
    std::string unit;
    if (l.args.size() != 2 || !parseAdTarget(l.args[0], f, unit))
        return "usage: expect-ad FORMAT[@UNIT] STATE (formats: banner, interstitial, rewarded, "
               "rewarded-interstitial, app-open, video)";
    for (const auto& s : adStates())
        if (s == l.args[1]) return "";
    return "unknown ad state \"" + l.args[1] + "\"";
}

StepResult expectAd(const ScriptLine& l, CommandContext& c) {
    auto* screen = c.world.service<svc::AdScreen>();
    if (!screen) return missingServices(c);
    svc::AdFormat format;
    std::string unit;
    // The result is ignored because validateAd accepts only arguments that parse; without that
    // check `format` could be read uninitialised below.
    parseAdTarget(l.args[0], format, unit);
    const svc::AdRecord* newest = nullptr;
    std::ostringstream all;
    // Each match replaces the one before, so the last one wins; this relies on ofFormat listing
    // ads oldest first.
    for (const auto& r : screen->ofFormat(format)) {
        if (!unit.empty() && r.unit != unit) continue;
        // Looked up again through the screen, so that the pointer used after the loop does not
        // hang on the list being looped over.
        newest = screen->find(r.id);
        all << (all.tellp() > 0 ? ", " : "") << r.unit << " " << describe(r);
    }
    const std::string& want = l.args[1];
    // Only the newest match is judged, once and without waiting: an older ad in the wanted state
    // does not help, and is merely listed in the failure text.
    if (newest) {
        const bool ok = want == "visible"  ? newest->visible
                        : want == "hidden" ? !newest->visible
                                           : want == svc::adStateName(newest->state);
        if (ok) return StepResult::Done;
    }
    c.failure = "expected the newest " + l.args[0] + " ad to be " + want + ", found " +
                (newest ? "it " + describe(*newest) + " (all of them, oldest first: " + all.str() + ")"
                        : std::string("no such ad"));
    return StepResult::Failed;
}

std::string validateJournal(const ScriptLine& l, const char* usage) {
    return l.args.size() >= 2 ? "" : std::string("usage: ") + usage;
}

// Serves both expect-request and expect-event; `requests` picks the list and the wording. The text
// must equal a whole entry, but the entry may stand anywhere in the list. Nothing is used up by a
// match, so the same line can succeed twice and says nothing about order or count.
StepResult expectJournal(const ScriptLine& l, CommandContext& c, bool requests) {
    auto* journal = c.world.service<svc::ServiceJournal>();
    if (!journal) return missingServices(c);
    const std::string& service = l.args[0];
    const std::string text = *textFrom(l, 1);
    const auto seen = requests ? journal->requests(service) : journal->events(service);
    for (const auto& s : seen)
        if (s == text) return StepResult::Done;
    std::ostringstream found;
    // Shows at most the last eight entries: with 11 seen, `from` is 3 and entries 3 to 10 are
    // printed. The size test comes first because the subtraction is unsigned and would wrap around
    // for a shorter list.
    const std::size_t from = seen.size() > 8 ? seen.size() - 8 : 0;
    for (std::size_t i = from; i < seen.size(); ++i) found << (i > from ? "; " : "") << seen[i];
    c.failure = std::string("expected the ") + service + " service to have " + (requests ? "been asked" : "raised") +
                " \"" + text + "\", found " + (seen.empty() ? std::string("nothing") : "only: " + found.str());
    return StepResult::Failed;
}

// Pairs each command's validator with the function that runs it. The run functions index and parse
// their arguments without checking again, so loosening a validator means revisiting its partner.
void registerAll() {
    Harness::registerCommand("expect-ad", {validateAd, expectAd});
    Harness::registerCommand(
        "expect-request",
        {[](const ScriptLine& l) { return validateJournal(l, "expect-request SERVICE TEXT"); },
         [](const ScriptLine& l, CommandContext& c) { return expectJournal(l, c, true); }});
    Harness::registerCommand(
        "expect-event", {[](const ScriptLine& l) { return validateJournal(l, "expect-event SERVICE TEXT"); },
                         [](const ScriptLine& l, CommandContext& c) { return expectJournal(l, c, false); }});

    Harness::registerCommand(
        "expect-consent",
        {[](const ScriptLine& l) {
             // The accepted words come from consentStatusName, the same source the run function
             // compares with, so the two cannot drift apart. A wrong argument count matches
             // nothing and ends at the usage text.
             for (auto s : {svc::ConsentStatus::Undetermined, svc::ConsentStatus::NotRequired,
                            svc::ConsentStatus::Required, svc::ConsentStatus::Obtained})
                 if (l.args.size() == 1 && l.args[0] == svc::consentStatusName(s)) return std::string();
             return std::string("usage: expect-consent undetermined|not-required|required|obtained");
         },
         [](const ScriptLine& l, CommandContext& c) {
             auto* consent = c.world.service<svc::ConsentFacility>();
             if (!consent) return missingServices(c);
             const char* found = svc::consentStatusName(consent->consentStatus());
             if (l.args[0] == found) return StepResult::Done;
             c.failure = "expected the consent status " + l.args[0] + ", found " + found;
             return StepResult::Failed;
         }});

    Harness::registerCommand(
        "ad-close", {[](const ScriptLine& l) { return l.args.empty() ? "" : "usage: ad-close"; },
                     [](const ScriptLine&, CommandContext& c) {
                         auto* screen = c.world.service<svc::AdScreen>();
                         if (!screen) return missingServices(c);
                         // There is no waiting here: if no ad is showing in the frame the command
                         // runs, it fails at once.
                         if (screen->closeShowing()) return StepResult::Done;
                         c.failure = "expected a full-screen ad on the screen to close, found none showing";
                         return StepResult::Failed;
                     },
                     true});

    Harness::registerCommand(
        "ad-click",
        {[](const ScriptLine& l) {
             svc::AdFormat f;
             std::string unit;
             return l.args.size() == 1 && parseAdTarget(l.args[0], f, unit) ? "" : "usage: ad-click FORMAT[@UNIT]";
         },
         [](const ScriptLine& l, CommandContext& c) {
             auto* screen = c.world.service<svc::AdScreen>();
             if (!screen) return missingServices(c);
             svc::AdFormat format;
             std::string unit;
             parseAdTarget(l.args[0], format, unit);
             const auto ads = screen->ofFormat(format);
             // Walks from the newest ad back. click() comes last in the condition, so hidden ads
             // and other units are never clicked, and a click that returns false moves the search
             // on to the next older ad. With three banners of which the newest is hidden, the
             // second is tapped.
             for (auto it = ads.rbegin(); it != ads.rend(); ++it)
                 if (it->visible && (unit.empty() || it->unit == unit) && screen->click(it->id)) return StepResult::Done;
             c.failure = "expected a visible " + l.args[0] + " ad to tap, found none on the screen";
             return StepResult::Failed;
         },
         true});

    Harness::registerCommand(
        "consent-answer",
        {[](const ScriptLine& l) {
             return l.args.size() == 1 && (l.args[0] == "consent" || l.args[0] == "decline")
                        ? ""
                        : "usage: consent-answer consent|decline";
         },
         [](const ScriptLine& l, CommandContext& c) {
             auto* consent = c.world.service<svc::LocalConsentFacility>();
             if (!consent) return missingServices(c);
             // Tried before the clock is looked at, so a form already on the screen is answered on
             // the first call, and one that appears late still gets a last try.
             if (consent->answerPendingForm(l.args[0] == "consent")) return StepResult::Done;
             // Continue keeps the command running so the form is tried again. Started at 4.0, it
             // still waits at 13.9 (9.9 s gone) and fails at 14.0.
             if (c.world.time().unscaledTime() - c.startedAt < kFormWaitSeconds) return StepResult::Continue;
             c.failure = "expected a consent or privacy-options form on the screen within 10 s, found none";
             return StepResult::Failed;
         },
         true});

    Harness::registerCommand(
        "app-state",
        {[](const ScriptLine& l) {
             return l.args.size() == 1 && (l.args[0] == "background" || l.args[0] == "foreground")
                        ? ""
                        : "usage: app-state background|foreground";
         },
         [](const ScriptLine& l, CommandContext& c) {
             auto* device = c.world.service<svc::DeviceServices>();
             if (!device) return missingServices(c);
             // The validator lets two words through, so whatever is not "background" means
             // foreground.
             device->notifyAppState(l.args[0] == "background" ? svc::AppState::Background : svc::AppState::Foreground);
             return StepResult::Done;
         },
         true});

    Harness::registerCommand(
        "network",
        {[](const ScriptLine& l) {
             return l.args.size() == 1 && (l.args[0] == "none" || l.args[0] == "carrier" || l.args[0] == "local-area")
                        ? ""
                        : "usage: network none|carrier|local-area";
         },
         [](const ScriptLine& l, CommandContext& c) {
             auto* device = c.world.service<svc::DeviceServices>();
             if (!device) return missingServices(c);
             // "local-area" is the fall-through case; a new word in the validator needs its own
             // branch here or it would count as local-area.
             device->setReachability(l.args[0] == "none"      ? svc::NetworkReachability::NotReachable
                                     : l.args[0] == "carrier" ? svc::NetworkReachability::ReachableViaCarrierDataNetwork
                                                              : svc::NetworkReachability::ReachableViaLocalAreaNetwork);
             return StepResult::Done;
         },
         true});
}

// registerAll returns void, so the comma expression supplies the value. Initialising this constant
// is what registers the commands, before any script line can name them; nothing else calls
// registerAll.
const bool registered = (registerAll(), true);

}  // namespace

}  // namespace app
