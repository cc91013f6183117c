/*
 * Simulates an advertising network that shows test ads on a shared screen, with load results,
 * delays and failures taken from configuration. The network object is a thin front over
 * MainNetworkCore, which the ads also share; an ad's visible state lives in its screen record,
 * while a state object holds its handlers and drives the events. A load settles its outcome when
 * asked, waits for the latency, then updates the record and answers the game. Initialize must have
 * been called before a load can succeed, though it need not have completed. Full-screen ads are
 * used up by one show, while a banner can be loaded again.
 */
#include "engine/services/LocalMainAdNetwork.h"

#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/LocalConsentFacility.h"

namespace engine::services {

namespace {
constexpr const char* kService = "ads";

std::string describe(AdFormat format, const std::string& unit) { return std::string(adFormatName(format)) + " " + unit; }

std::string sizeText(AdSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }
}  // namespace

// State the network and every ad it made share; ads keep it alive after the network is gone.
struct MainNetworkCore {
    LocalServiceContext ctx;
    std::shared_ptr<DeviceServices> device;
    std::shared_ptr<ConsentFacility> consent;
    // One draw sequence per format, created by the first load of that format that gets as far as
    // the fill check.
    std::map<AdFormat, FillDraw> fills;
    // Set as soon as initialize is called, while initialized waits for the latency. Loads check
    // this one, so they are accepted in between.
    bool initializeCalled = false;
    bool initialized = false;
    bool raiseOnMainThread = true;
    // Callbacks of initialize calls not answered yet; one answer serves them all and empties the
    // list.
    std::vector<Callback<const InitializationStatus&>> initWaiters;
    // A showing ad stays alive until it closes, even if the game lets go of it.
    // Kept here rather than by the ad itself so the network's end breaks the cycle.
    std::map<int, std::shared_ptr<void>> showing;

    World& world() const { return *ctx.world; }
    ServiceJournal& journal() const { return *ctx.journal; }
    AdScreen& screen() const { return *ctx.screen; }

    void post(std::function<void()> work) const {
        if (ctx.system) ctx.system->post(std::move(work));
    }
    // Without a system the work is dropped and 0 returned, so a load made then gets no answer.
    std::uint64_t after(double seconds, std::function<void()> work) const {
        return ctx.system ? ctx.system->after(seconds, std::move(work)) : 0;
    }

    bool reachable() const {
        return !device || device->internetReachability() != NetworkReachability::NotReachable;
    }

    // The general consent interface tells only whether the user was asked, not what they chose.
    // The local facility is therefore asked directly, so that a declined form gives false; for any
    // other one Obtained has to count as agreement. Without a consent facility ads are
    // personalised.
    bool personalised() const {
        if (!consent) return true;
        if (auto* local = dynamic_cast<LocalConsentFacility*>(consent.get())) return local->personalisedAdsAllowed();
        const ConsentStatus status = consent->consentStatus();
        return status == ConsentStatus::NotRequired || status == ConsentStatus::Obtained;
    }

    // Only logs: the load or initialisation goes ahead whatever the consent status is.
    void warnIfConsentForbids(const std::string& what) const {
        if (consent && !consent->canRequestAds())
            Log::warning(std::string("ads: ") + what + " while the consent status (" +
                         consentStatusName(consent->consentStatus()) + ") does not allow ads");
    }

    // Decides a load's outcome when it is asked for, drawing the fill in request order.
    std::optional<AdError> loadProblem(AdFormat format, const std::string& unit) {
        if (unit.empty()) return AdError{kAdErrorInvalidRequest, "local", "The ad unit id is empty."};
        if (!initializeCalled)
            return AdError{kAdErrorInvalidRequest, "local", "The network is not initialised; call initialize first."};
        if (!reachable()) return AdError{kAdErrorNetwork, "local", "Network error: the device is offline."};
        const FormatBehaviour& b = ctx.config->behaviour(format);
        if (b.failLoad) return AdError{kAdErrorInternal, "local", "Internal error (configured load failure)."};
        // Reached only by requests that passed the checks above, so an offline or configured
        // failure does not use up a draw and later loads keep their place in the sequence.
        auto it = fills.find(format);
        if (it == fills.end()) it = fills.emplace(format, FillDraw(b.fill)).first;
        if (!it->second.next()) return AdError{kAdErrorNoFill, "local", "No fill."};
        return std::nullopt;
    }

    // Reflects consent at the moment of the call, so the label is built again when a full-screen
    // ad finishes loading.
    std::string label(AdFormat format) const {
        return std::string("Test ad: ") + adFormatName(format) + (personalised() ? "" : " (non-personalised)");
    }
};

// ---------------------------------------------------------------------------
// Banners

namespace {

// Everything behind a banner view. It is separate from the view because timed loads and posted
// impressions hold it by shared pointer and may outlive the view; its state on the screen is kept
// in the AdRecord found through m_id.
class BannerState : public std::enable_shared_from_this<BannerState> {
public:
    BannerState(std::shared_ptr<MainNetworkCore> core, std::string unit, AdSize size, AdPosition position)
        : m_core(std::move(core)), m_unit(std::move(unit)), m_size(size), m_position(position) {}

    // Banners must be made here, not with the constructor alone: the screen record needs a pointer
    // back to the finished state, and m_id is known only once the record is added. The pointer is
    // weak so that the screen does not keep a banner alive. The close action is null, as a banner
    // has none.
    static std::shared_ptr<BannerState> create(std::shared_ptr<MainNetworkCore> core, std::string unit, AdSize size,
                                               AdPosition position) {
        auto state = std::make_shared<BannerState>(std::move(core), std::move(unit), size, position);
        AdRecord r;
        r.network = "main";
        r.format = AdFormat::Banner;
        r.unit = state->m_unit;
        r.state = AdState::Created;
        r.size = size;
        r.position = position;
        r.label = "Test ad: banner " + sizeText(size);
        std::weak_ptr<BannerState> weak = state;
        state->m_id = state->m_core->screen().add(std::move(r), {nullptr, [weak] {
                                                                     if (auto s = weak.lock()) s->click();
                                                                 }});
        return state;
    }

    World& world() const { return m_core->world(); }
    const std::string& unit() const { return m_unit; }
    AdSize size() const { return m_size; }
    AdPosition position() const { return m_position; }
    const AdRecord* record() const { return m_core->screen().find(m_id); }
    // Reads the screen record without a null check, so it relies on create having added it.
    bool destroyed() const { return record()->state == AdState::Destroyed; }

    // Journals the operation first, so refused ones appear in the journal as well. True tells the
    // caller to stop.
    bool refusedAfterDestroy(const char* operation) {
        m_core->journal().request(kService, operation, m_unit);
        if (!destroyed()) return false;
        Log::warning(std::string("ads: ") + operation + " on the destroyed banner " + m_unit + " is ignored");
        return true;
    }

    // Can be called again to reload. The outcome is fixed here, in request order, and applied when
    // the latency has passed.
    void load() {
        if (refusedAfterDestroy("bannerLoadAd")) return;
        m_core->warnIfConsentForbids("a banner load");
        auto problem = m_core->loadProblem(AdFormat::Banner, m_unit);
        edit([](AdRecord& r) { r.state = AdState::Loading; });
        // Numbers the load so that only the latest one answers. With two loads before the first
        // timer fires, that timer carries 1, finds m_attempt at 2 and leaves without an event; the
        // second reports.
        const int attempt = ++m_attempt;
        auto self = shared_from_this();
        // Holding self keeps the state valid until the timer fires. If the view was dropped
        // meanwhile, release has marked the record Destroyed and the work ends at the first check.
        m_core->after(m_core->ctx.config->behaviour(AdFormat::Banner).latency, [self, problem, attempt] {
            if (self->destroyed() || attempt != self->m_attempt) return;
            if (problem) {
                self->edit([](AdRecord& r) { r.state = AdState::FailedToLoad; });
                self->m_core->journal().event(kService, "onBannerAdLoadFailed", self->m_unit + ": " + problem->message);
                for (auto& h : self->m_loadFailed) h.run(self->m_core->world(), "onBannerAdLoadFailed", *problem);
                return;
            }
            // Read on completion, unlike the problem above, so a consent answer given during the
            // latency counts for this ad.
            const bool personalised = self->m_core->personalised();
            self->edit([&](AdRecord& r) {
                r.state = AdState::Loaded;
                r.personalised = personalised;
            });
            // A reload brings a new ad, which earns an impression of its own.
            self->m_impressed = false;
            self->m_core->journal().event(kService, "onBannerAdLoaded", self->m_unit);
            for (auto& h : self->m_loaded) h.run(self->m_core->world(), "onBannerAdLoaded");
            self->impressionIfVisible();
        });
    }

    // Changes the flag whatever the load state, so a banner may be shown before it is loaded. The
    // impression is tried here and again when a load completes, so either order of the two can
    // lead to one. It is posted so that no handler runs inside show().
    void setShown(bool shown) {
        if (refusedAfterDestroy(shown ? "bannerShow" : "bannerHide")) return;
        edit([&](AdRecord& r) { r.shown = shown; });
        if (shown) {
            auto self = shared_from_this();
            m_core->post([self] { self->impressionIfVisible(); });
        }
    }

    // Clearing the handlers ends all further events of this banner, and the Destroyed state makes
    // a load still under way give up.
    void destroy() {
        if (refusedAfterDestroy("bannerDestroy")) return;
        edit([](AdRecord& r) { r.state = AdState::Destroyed; });
        m_loaded.clear();
        m_loadFailed.clear();
        m_impression.clear();
        m_clicked.clear();
    }

    // The game let go of the view without destroying it.
    void release() {
        // Writes no journal entry, as the game did not ask for anything. After an explicit destroy
        // there is nothing left to do.
        if (!destroyed()) edit([](AdRecord& r) { r.state = AdState::Destroyed; });
    }

    void click() {
        m_core->journal().event(kService, "onAdClicked", describe(AdFormat::Banner, m_unit));
        for (auto& h : m_clicked) h.run(m_core->world(), "onAdClicked");
    }

    std::vector<Callback<>> m_loaded, m_impression, m_clicked;
    std::vector<Callback<const AdError&>> m_loadFailed;

private:
    // Record changes go through here so that the screen is refreshed after each one.
    template <class F>
    void edit(F&& change) {
        if (AdRecord* r = m_core->screen().edit(m_id)) change(*r);
        m_core->screen().refresh(m_id);
    }
    // One impression per loaded ad, the first time it is on the screen.
    void impressionIfVisible() {
        const AdRecord* r = record();
        if (!r || !r->visible || m_impressed) return;
        // Set before the handlers run, so an impression check made while they run or later does
        // not count the same ad twice.
        m_impressed = true;
        m_core->journal().event(kService, "onAdImpressionRecorded", describe(AdFormat::Banner, m_unit));
        for (auto& h : m_impression) h.run(m_core->world(), "onAdImpressionRecorded");
    }

    std::shared_ptr<MainNetworkCore> m_core;
    std::string m_unit;
    AdSize m_size;
    AdPosition m_position;
    int m_id = 0;
    int m_attempt = 0;
    bool m_impressed = false;
};

// The handle the game holds. Dropping its last reference marks the banner Destroyed, so the game
// must keep the view for as long as the banner should stay up.
class LocalBannerView final : public BannerView {
public:
    explicit LocalBannerView(std::shared_ptr<BannerState> state) : m_state(std::move(state)) {}
    ~LocalBannerView() override { m_state->release(); }

    void loadAd(const AdRequest&) override { m_state->load(); }
    void show() override { m_state->setShown(true); }
    void hide() override { m_state->setShown(false); }
    void destroy() override { m_state->destroy(); }
    const std::string& adUnitId() const override { return m_state->unit(); }
    AdSize size() const override { return m_state->size(); }
    AdPosition position() const override { return m_state->position(); }
    // Turns false again during a reload, because load puts the record back to Loading.
    bool isLoaded() const override {
        const AdState s = m_state->record()->state;
        return s == AdState::Loaded;
    }
    bool isShown() const override { return m_state->record()->shown && !isDestroyed(); }
    bool isDestroyed() const override { return m_state->destroyed(); }

    void onBannerAdLoaded(Callback<> h) override { add(m_state->m_loaded, std::move(h)); }
    void onBannerAdLoadFailed(Callback<const AdError&> h) override { add(m_state->m_loadFailed, std::move(h)); }
    void onAdImpressionRecorded(Callback<> h) override { add(m_state->m_impression, std::move(h)); }
    void onAdClicked(Callback<> h) override { add(m_state->m_clicked, std::move(h)); }

    int recordId() const { return m_state->record()->id; }

private:
    template <class H>
    void add(std::vector<H>& list, H handler) {
        // Handlers add up: registering the same one twice gets it called twice. Empty handlers and
        // those for a destroyed banner are ignored.
        if (!handler || isDestroyed()) return;
        handler.adoptOwner(m_state->world());
        list.push_back(std::move(handler));
    }
    std::shared_ptr<BannerState> m_state;
};

// ---------------------------------------------------------------------------
// Full-screen formats

class FullScreenState : public std::enable_shared_from_this<FullScreenState> {
public:
    // Built only after a successful load, on a record that already exists. The actions cannot be
    // bound here because shared_from_this needs an owner first; attachToScreen does that as the
    // second step.
    FullScreenState(std::shared_ptr<MainNetworkCore> core, AdFormat format, std::string unit, int recordId)
        : m_core(std::move(core)), m_format(format), m_unit(std::move(unit)), m_id(recordId) {}

    AdFormat format() const { return m_format; }
    const std::string& unit() const { return m_unit; }
    World& world() const { return m_core->world(); }
    // The record is the single source of the ad's state; if the screen no longer has it, the ad
    // counts as Destroyed.
    AdState state() const {
        const AdRecord* r = m_core->screen().find(m_id);
        return r ? r->state : AdState::Destroyed;
    }
    bool canShow() const { return state() == AdState::Loaded; }

    // Called once the state has an owner, so the screen's actions can reach it.
    void attachToScreen() {
        // Weak, since these functions are members of the object they point to: a shared pointer
        // would keep the ad alive for good.
        std::weak_ptr<FullScreenState> weak = shared_from_this();
        m_core->screen().edit(m_id)->label = m_core->label(m_format);
        m_closeAction = [weak] {
            if (auto s = weak.lock()) s->close();
        };
        m_clickAction = [weak] {
            if (auto s = weak.lock()) s->click();
        };
    }
    const std::function<void()>& closeAction() const { return m_closeAction; }
    const std::function<void()>& clickAction() const { return m_clickAction; }

    // Refuses, fails or starts the show. A refusal passes false to fail and leaves the ad's state
    // alone, while the configured failure passes true and uses the ad up. Handlers hear of either
    // outcome through posted work, after show() has returned.
    void show(Callback<const Reward&> onReward) {
        m_core->journal().request(kService, "show", describe(m_format, m_unit));
        const AdState s = state();
        if (s == AdState::Destroyed) return fail({kAdErrorDestroyed, "local", "The ad has been destroyed."}, false);
        if (s == AdState::Showing || s == AdState::Closed || s == AdState::FailedToShow)
            return fail({kAdErrorAlreadyShown, "local", "The ad has already been shown."}, false);
        // This ad stays Loaded, so it can be shown once the other one has closed.
        if (m_core->screen().showingFullScreen())
            return fail({kAdErrorAnotherAdShowing, "local", "Another full-screen ad is showing."}, false);
        const FormatBehaviour& b = m_core->ctx.config->behaviour(m_format);
        if (b.failShow) return fail({kAdErrorInternal, "local", "The ad failed to show (configured show failure)."}, true);

        // Taken over only after all the checks, so a refused second show() cannot replace the
        // reward handler of the show in progress.
        onReward.adoptOwner(m_core->world());
        m_reward = std::move(onReward);
        const double now = m_core->world().time().unscaledTime();
        edit([&](AdRecord& r) {
            r.state = AdState::Showing;
            r.shownAt = now;
            r.rewardEarned = false;
            ++r.timesShown;
        });
        // From here the core keeps the ad, so it runs to its end even if the game drops its handle
        // after calling show().
        m_core->showing[m_id] = shared_from_this();
        emit("onAdFullScreenContentOpened", m_opened);
        emit("onAdImpressionRecorded", m_impression);

        // The timers hold the ad weakly, so they do not prolong its life; once it is gone they do
        // nothing.
        std::weak_ptr<FullScreenState> weak = shared_from_this();
        // The reward timer and the headless close run independently, and the reward needs the ad
        // to be still showing. With a video of 5 seconds and a close after 3, no reward is given.
        if (m_format == AdFormat::Rewarded || m_format == AdFormat::RewardedInterstitial) {
            m_core->after(b.videoSeconds, [weak] {
                if (auto self = weak.lock()) self->earnReward();
            });
        }
        if (m_core->ctx.headless) {
            m_core->after(m_core->ctx.config->headless.closeAdsAfterSeconds, [weak] {
                if (auto self = weak.lock()) self->close();
            });
        }
    }

    // May be called by the screen's close action and by the headless timer; the second call finds
    // the state changed and returns, so there is one closed event per show.
    void close() {
        if (state() != AdState::Showing) return;
        edit([](AdRecord& r) { r.state = AdState::Closed; });
        // Must come before the erase below: the map may hold the last reference, and emit takes
        // its own before that one goes.
        emit("onAdFullScreenContentClosed", m_closed);
        m_core->showing.erase(m_id);  // the posted event holds the state from here on
    }

    void click() {
        if (state() != AdState::Showing) return;
        emit("onAdClicked", m_clicked);
    }

    // The state change also stops what is under way: the reward and close timers check for Showing
    // and find Destroyed.
    void destroy() {
        m_core->journal().request(kService, "destroy", describe(m_format, m_unit));
        if (state() == AdState::Showing)
            Log::warning(std::string("ads: the ") + adFormatName(m_format) + " ad " + m_unit +
                         " was destroyed while showing; it leaves the screen without a closed event");
        edit([](AdRecord& r) { r.state = AdState::Destroyed; });
        m_core->showing.erase(m_id);
    }

    // Runs when the game drops its handle. A showing ad is left alone, as the core's map holds it
    // until it closes; an ad not yet shown can no longer be reached and is taken out.
    void release() {
        const AdState s = state();
        if (s == AdState::Loaded || s == AdState::Loading) edit([](AdRecord& r) { r.state = AdState::Destroyed; });
    }

    std::vector<Callback<>> m_opened, m_closed, m_impression, m_clicked;
    std::vector<Callback<const AdError&>> m_failed;
    // Filled from configuration right after the load, before the game receives the ad.
    Reward m_rewardItem;

private:
    template <class F>
    void edit(F&& change) {
        if (AdRecord* r = m_core->screen().edit(m_id)) change(*r);
        m_core->screen().refresh(m_id);
    }

    void earnReward() {
        if (state() != AdState::Showing) return;  // closed before the creative played through
        edit([](AdRecord& r) { r.rewardEarned = true; });
        m_core->journal().event(kService, "onUserEarnedReward", describe(m_format, m_unit));
        // Moved out before it is run, so the reward callback cannot run a second time for this
        // show.
        auto reward = std::move(m_reward);
        reward.run(m_core->world(), "onUserEarnedReward", m_rewardItem);
    }

    // consumesAd decides whether the ad may be tried again: true sets FailedToShow, after which
    // canShow() is false and a new show() is answered as already shown.
    void fail(const AdError& error, bool consumesAd) {
        if (consumesAd) edit([](AdRecord& r) { r.state = AdState::FailedToShow; });
        auto self = shared_from_this();
        m_core->post([self, error] {
            self->m_core->journal().event(kService, "onAdFullScreenContentFailed",
                                          describe(self->m_format, self->m_unit) + ": " + error.message);
            // Copied when the event is delivered, so a handler may register another during the
            // loop. Handlers added after show() but before delivery are called as well.
            for (auto& h : std::vector<Callback<const AdError&>>(self->m_failed))
                h.run(self->m_core->world(), "onAdFullScreenContentFailed", error);
        });
    }

    // handlers must be one of this object's own lists: the work keeps a plain pointer to it, which
    // stays valid because self keeps the object alive. name is kept as a pointer too, so it has to
    // be a literal.
    void emit(const char* name, std::vector<Callback<>>& handlers) {
        auto self = shared_from_this();
        auto* list = &handlers;
        m_core->post([self, name, list] {
            self->m_core->journal().event(kService, name, describe(self->m_format, self->m_unit));
            for (auto& h : std::vector<Callback<>>(*list)) h.run(self->m_core->world(), name);
        });
    }

    std::shared_ptr<MainNetworkCore> m_core;
    AdFormat m_format;
    std::string m_unit;
    int m_id;
    Callback<const Reward&> m_reward;
    std::function<void()> m_closeAction, m_clickAction;
};

// The part shared by the four full-screen formats: it fits FullScreenState to the format's public
// interface. The derived classes add show, whose signature differs, and for the rewarded formats
// the reward item.
template <class Base>
class FullScreenImpl : public Base {
public:
    explicit FullScreenImpl(std::shared_ptr<FullScreenState> state) : m_state(std::move(state)) {}
    ~FullScreenImpl() override { m_state->release(); }

    bool canShowAd() const override { return m_state->canShow(); }
    void destroy() override { m_state->destroy(); }
    const std::string& adUnitId() const override { return m_state->unit(); }
    AdFormat format() const override { return m_state->format(); }
    void onAdFullScreenContentOpened(Callback<> h) override { add(m_state->m_opened, std::move(h)); }
    void onAdFullScreenContentClosed(Callback<> h) override { add(m_state->m_closed, std::move(h)); }
    void onAdFullScreenContentFailed(Callback<const AdError&> h) override { add(m_state->m_failed, std::move(h)); }
    void onAdImpressionRecorded(Callback<> h) override { add(m_state->m_impression, std::move(h)); }
    void onAdClicked(Callback<> h) override { add(m_state->m_clicked, std::move(h)); }

protected:
    template <class H>
    void add(std::vector<H>& list, H handler) {
        // Takes handlers in any state of the ad, so one added while the ad is showing still
        // receives the events that follow.
        if (!handler) return;
        handler.adoptOwner(m_state->world());
        list.push_back(std::move(handler));
    }
    std::shared_ptr<FullScreenState> m_state;
};

class LocalInterstitialAd final : public FullScreenImpl<InterstitialAd> {
public:
    using FullScreenImpl::FullScreenImpl;
    // The empty callback is not run: FullScreenState sets a reward timer for the two rewarded
    // formats only.
    void show() override { m_state->show({}); }
};

class LocalAppOpenAd final : public FullScreenImpl<AppOpenAd> {
public:
    using FullScreenImpl::FullScreenImpl;
    void show() override { m_state->show({}); }
};

class LocalRewardedAd final : public FullScreenImpl<RewardedAd> {
public:
    using FullScreenImpl::FullScreenImpl;
    void show(Callback<const Reward&> onReward) override { m_state->show(std::move(onReward)); }
    Reward getRewardItem() const override { return m_state->m_rewardItem; }
};

class LocalRewardedInterstitialAd final : public FullScreenImpl<RewardedInterstitialAd> {
public:
    using FullScreenImpl::FullScreenImpl;
    void show(Callback<const Reward&> onReward) override { m_state->show(std::move(onReward)); }
    Reward getRewardItem() const override { return m_state->m_rewardItem; }
};

}  // namespace

// ---------------------------------------------------------------------------
// The network

LocalMainAdNetwork::LocalMainAdNetwork(LocalServiceContext context, std::shared_ptr<DeviceServices> device,
                                       std::shared_ptr<ConsentFacility> consent)
    : m_core(std::make_shared<MainNetworkCore>()) {
    m_core->ctx = std::move(context);
    m_core->device = std::move(device);
    m_core->consent = std::move(consent);
}

// Ends ads that only the core was keeping. Those the game still holds keep working, because each
// shares the core.
LocalMainAdNetwork::~LocalMainAdNetwork() { m_core->showing.clear(); }

// The first call starts the latency timer, and a call made during that wait just joins the
// waiters, so one answer serves both. A call after completion is answered through the queue
// without the latency.
void LocalMainAdNetwork::initialize(Callback<const InitializationStatus&> onComplete) {
    m_core->journal().request(kService, "initialize");
    m_core->warnIfConsentForbids("initialisation");
    onComplete.adoptOwner(m_core->world());
    m_core->initWaiters.push_back(std::move(onComplete));
    auto core = m_core;
    auto answer = [core] {
        core->initialized = true;
        InitializationStatus status;
        // Being offline does not fail initialisation: completion is still reported, with the
        // adapter marked as not ready. Reachability is read at the time of the answer.
        status.adapters["local"] = core->reachable() ? AdapterStatus{true, "Local test network"}
                                                     : AdapterStatus{false, "Local test network (the device is offline)"};
        core->journal().event(kService, "onInitializationComplete");
        // The list is taken out first, so a waiter may call initialize again: its new callback
        // goes into the emptied list and, as initialized is already true, gets an answer of its
        // own.
        auto waiters = std::move(core->initWaiters);
        core->initWaiters.clear();
        for (auto& w : waiters) w.run(core->world(), "onInitializationComplete", status);
    };
    if (m_core->initialized) {
        m_core->post(answer);  // a second call is answered again, as the real networks do
    } else if (!m_core->initializeCalled) {
        m_core->initializeCalled = true;
        m_core->after(m_core->ctx.config->mainNetwork.initLatency, answer);
    }
}

bool LocalMainAdNetwork::isInitialized() const { return m_core->initialized; }

void LocalMainAdNetwork::setRaiseAdEventsOnMainThread(bool onMainThread) {
    m_core->journal().request(kService, "setRaiseAdEventsOnMainThread", onMainThread ? "true" : "false");
    m_core->raiseOnMainThread = onMainThread;
}

bool LocalMainAdNetwork::raisesAdEventsOnMainThread() const { return m_core->raiseOnMainThread; }

// The view returned is not loaded; nothing is fetched until the game calls loadAd.
std::shared_ptr<BannerView> LocalMainAdNetwork::createBannerView(const std::string& adUnitId, AdSize size,
                                                                 AdPosition position) {
    m_core->journal().request(kService, "createBannerView",
                              adUnitId + " " + sizeText(size) + " " + adPositionName(position));
    return std::make_shared<LocalBannerView>(BannerState::create(m_core, adUnitId, size, position));
}

// Common load path of the four formats: Ad is the interface given to the game, Impl the class
// created for it. The screen record exists from the request on, the ad object only after success.
template <class Ad, class Impl>
void LocalMainAdNetwork::loadFullScreen(AdFormat format, const char* operation, const std::string& adUnitId,
                                        AdLoadCallback<Ad> onLoaded) {
    m_core->journal().request(kService, operation, adUnitId);
    m_core->warnIfConsentForbids(std::string("a ") + adFormatName(format) + " load");
    onLoaded.adoptOwner(m_core->world());
    // Settled at the request, so fills follow the order of the calls even when formats have
    // different latencies.
    auto problem = m_core->loadProblem(format, adUnitId);

    AdRecord r;
    r.network = "main";
    r.format = format;
    r.unit = adUnitId;
    r.state = AdState::Loading;
    r.label = m_core->label(format);
    // The screen's actions are bound once the state exists; until then the ad is not on the screen.
    auto holder = std::make_shared<std::weak_ptr<FullScreenState>>();
    // The record's actions share a slot that is empty while the ad loads and afterwards points
    // weakly to it. An action raised with no living ad behind it does nothing.
    const int id = m_core->screen().add(
        std::move(r), {[holder] {
                           if (auto s = holder->lock()) s->closeAction()();
                       },
                       [holder] {
                           if (auto s = holder->lock()) s->clickAction()();
                       }});

    auto core = m_core;
    // The work holds the core, not the network object, so a load under way can still be answered
    // after the network has been destroyed.
    m_core->after(m_core->ctx.config->behaviour(format).latency, [core, format, adUnitId, id, problem, holder,
                                                                   callback = std::move(onLoaded)] {
        AdRecord* record = core->screen().edit(id);
        if (problem) {
            record->state = AdState::FailedToLoad;
            core->screen().refresh(id);
            core->journal().event(kService, "onAdFailedToLoad", describe(format, adUnitId) + ": " + problem->message);
            // Failure gives the callback a null ad and the error; success gives the ad and no
            // error. The journal entry differs, but the callback is the same.
            callback.run(core->world(), "onAdLoaded", nullptr, problem);
            return;
        }
        record->state = AdState::Loaded;
        record->personalised = core->personalised();
        core->screen().refresh(id);
        auto state = std::make_shared<FullScreenState>(core, format, adUnitId, id);
        state->m_rewardItem = core->ctx.config->mainNetwork.reward;
        // Must come before the holder is filled: the screen calls closeAction()() without testing
        // it, and calling an empty std::function throws.
        state->attachToScreen();
        *holder = state;
        std::shared_ptr<Ad> ad = std::make_shared<Impl>(state);
        core->journal().event(kService, "onAdLoaded", describe(format, adUnitId));
        // The game has to keep the ad it receives. If the callback does not store it, the last
        // handle goes when this work ends, and release marks the record Destroyed.
        callback.run(core->world(), "onAdLoaded", ad, std::nullopt);
    });
}

// This and the three loaders below ignore the request's contents; the unit id and the format's
// configuration settle the result.
void LocalMainAdNetwork::loadInterstitialAd(const std::string& adUnitId, const AdRequest&,
                                            AdLoadCallback<InterstitialAd> onLoaded) {
    loadFullScreen<InterstitialAd, LocalInterstitialAd>(AdFormat::Interstitial, "loadInterstitialAd", adUnitId,
                                                        std::move(onLoaded));
}

void LocalMainAdNetwork::loadRewardedAd(const std::string& adUnitId, const AdRequest&,
                                        AdLoadCallback<RewardedAd> onLoaded) {
    loadFullScreen<RewardedAd, LocalRewardedAd>(AdFormat::Rewarded, "loadRewardedAd", adUnitId, std::move(onLoaded));
}

void LocalMainAdNetwork::loadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest&,
                                                    AdLoadCallback<RewardedInterstitialAd> onLoaded) {
    loadFullScreen<RewardedInterstitialAd, LocalRewardedInterstitialAd>(
        AdFormat::RewardedInterstitial, "loadRewardedInterstitialAd", adUnitId, std::move(onLoaded));
}

void LocalMainAdNetwork::loadAppOpenAd(const std::string& adUnitId, const AdRequest&,
                                       AdLoadCallback<AppOpenAd> onLoaded) {
    loadFullScreen<AppOpenAd, LocalAppOpenAd>(AdFormat::AppOpen, "loadAppOpenAd", adUnitId, std::move(onLoaded));
}

// Gives an empty string when there is no configuration; loading with an empty id is answered as an
// invalid request.
std::string LocalMainAdNetwork::testAdUnit(AdFormat format) const {
    return m_core->ctx.config ? m_core->ctx.config->testUnit(format) : std::string();
}

}  // namespace engine::services
