/*
 * Simulates a video ad network from configuration: each placement id gets one record on the shared
 * ad screen, and that record's state decides which calls are accepted. A placement goes through
 * initialize(), load() and show() in that order, and a showing ends in close(). Outcomes reach
 * listeners through m_ctx.system, either posted or after a configured delay, and each is
 * journalled just before its listener runs. Delayed work can outlive the object or the showing it
 * was started for, so it checks m_life first, and then an attempt number or show token where a
 * newer call may have replaced it.
 */
#include "engine/services/LocalSecondAdNetwork.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::services {

namespace {
constexpr const char* kService = "video";
}

// Gives the text used in journal lines. The switch has no default, so compilers that check enum
// switches can point out a newly added value; a value outside the enum falls through to "?".
const char* secondNetworkInitErrorName(SecondNetworkInitError e) {
    switch (e) {
        case SecondNetworkInitError::Internal: return "internal";
        case SecondNetworkInitError::InvalidArgument: return "invalid-argument";
        case SecondNetworkInitError::AdBlockerDetected: return "ad-blocker-detected";
    }
    return "?";
}

const char* secondNetworkLoadErrorName(SecondNetworkLoadError e) {
    switch (e) {
        case SecondNetworkLoadError::InitializeFailed: return "initialize-failed";
        case SecondNetworkLoadError::Internal: return "internal";
        case SecondNetworkLoadError::InvalidArgument: return "invalid-argument";
        case SecondNetworkLoadError::NoFill: return "no-fill";
        case SecondNetworkLoadError::Timeout: return "timeout";
    }
    return "?";
}

const char* secondNetworkShowErrorName(SecondNetworkShowError e) {
    switch (e) {
        case SecondNetworkShowError::NotInitialized: return "not-initialized";
        case SecondNetworkShowError::NotReady: return "not-ready";
        case SecondNetworkShowError::VideoPlayerError: return "video-player-error";
        case SecondNetworkShowError::InvalidArgument: return "invalid-argument";
        case SecondNetworkShowError::NoConnection: return "no-connection";
        case SecondNetworkShowError::AlreadyShowing: return "already-showing";
        case SecondNetworkShowError::InternalError: return "internal-error";
    }
    return "?";
}

const char* showCompletionStateName(ShowCompletionState s) {
    switch (s) {
        case ShowCompletionState::Skipped: return "skipped";
        case ShowCompletionState::Completed: return "completed";
        case ShowCompletionState::Unknown: return "unknown";
    }
    return "?";
}

// m_fill reads its setting through m_ctx because context has already been moved from. This relies
// on m_ctx being declared before m_fill, since members are initialised in declaration order.
LocalSecondAdNetwork::LocalSecondAdNetwork(LocalServiceContext context, std::shared_ptr<DeviceServices> device)
    : m_ctx(std::move(context)), m_device(std::move(device)), m_fill(m_ctx.config->secondNetwork.video.fill) {}

bool LocalSecondAdNetwork::isSupported() const { return m_ctx.config->secondNetwork.supported; }

// Without a device service the network counts as reachable, so connection failures only arise when
// a device is supplied and reports NotReachable.
bool LocalSecondAdNetwork::reachable() const {
    return !m_device || m_device->internetReachability() != NetworkReachability::NotReachable;
}

// Finds the placement or creates it together with its screen record, so repeated loads of one id
// reuse a single record. The returned reference is for immediate use; delayed callbacks look the
// id up again instead of keeping it.
LocalSecondAdNetwork::Placement& LocalSecondAdNetwork::placement(const std::string& id) {
    auto it = m_placements.find(id);
    if (it != m_placements.end()) return it->second;
    Placement p;
    AdRecord r;
    r.network = "second";
    r.format = AdFormat::PlacementVideo;
    r.unit = id;
    r.state = AdState::Created;
    r.label = "Test ad: video " + id;
    // The screen holds these two callbacks and may call them after this object is gone; the weak
    // pointer lets them notice that before touching any member.
    std::weak_ptr<int> life = m_life;
    p.recordId = m_ctx.screen->add(std::move(r), {[this, life, id] {
                                                      if (life.expired()) return;
                                                      // The token is read when the user closes the ad, not
                                                      // when the record is made, so it names the showing
                                                      // now on the screen.
                                                      close(id, m_placements[id].showToken);
                                                  },
                                                  [this, life, id] {
                                                      if (!life.expired()) click(id);
                                                  }});
    return m_placements.emplace(id, std::move(p)).first->second;
}

// Every state change here goes through this helper, so that the screen is refreshed along with the
// record.
void LocalSecondAdNetwork::editRecord(const Placement& p, AdState state) {
    if (AdRecord* r = m_ctx.screen->edit(p.recordId)) r->state = state;
    m_ctx.screen->refresh(p.recordId);
}

void LocalSecondAdNetwork::initialize(const std::string& gameId, bool testMode,
                                      SecondNetworkInitializationListener* listener) {
    m_ctx.journal->request(kService, "initialize", gameId + (testMode ? " test" : ""));
    // Without a system nothing can be scheduled: the request stays in the journal, but the
    // listener gets no answer.
    if (!m_ctx.system) return;
    ListenerRef<SecondNetworkInitializationListener> ref(listener);
    World* world = m_ctx.world;
    auto journal = m_ctx.journal;
    // Takes what it needs by value into the posted task and leaves out this, so the task needs no
    // m_life check. The outer lambda captures by reference, which holds because it is only called
    // before initialize() returns.
    auto fail = [&](SecondNetworkInitError error, std::string message) {
        m_ctx.system->post([world, journal, ref, error, message] {
            journal->event(kService, "onInitializationFailed", std::string(secondNetworkInitErrorName(error)) + ": " + message);
            ref.run(*world, "onInitializationFailed",
                    [&](SecondNetworkInitializationListener& l) { l.onInitializationFailed(error, message); });
        });
    };
    if (m_initialized) {
        m_ctx.system->post([world, journal, ref] {
            journal->event(kService, "onInitializationComplete");
            ref.run(*world, "onInitializationComplete",
                    [](SecondNetworkInitializationListener& l) { l.onInitializationComplete(); });
        });
        return;
    }
    if (!isSupported()) return fail(SecondNetworkInitError::Internal, "this platform is not supported");
    if (gameId.empty()) return fail(SecondNetworkInitError::InvalidArgument, "the game id is empty");
    // Calls made while an initialisation is pending wait for the same answer. Their game id and
    // test mode are not stored; those of the call that started the attempt stay in force.
    m_initWaiters.push_back(ref);
    if (m_initializeCalled) return;  // answered with the first call
    m_initializeCalled = true;
    m_gameId = gameId;
    m_testMode = testMode;
    if (!testMode) Log::warning("video: the local network only serves test ads; initialised without test mode all the same");
    // The outcome is fixed now and only reported after the latency, so a connection lost or
    // regained in between does not change it.
    const bool fails = m_ctx.config->secondNetwork.initFails || !reachable();
    const std::string why = reachable() ? "configured initialisation failure" : "the device is offline";
    m_ctx.system->after(m_ctx.config->secondNetwork.initLatency, [this, life = std::weak_ptr<int>(m_life), fails, why] {
        if (life.expired()) return;
        // The list is moved out before any listener runs, so a listener that calls initialize()
        // again joins a fresh list rather than changing the one being looped over. On failure,
        // m_initializeCalled is also cleared beforehand, so such a call starts a new attempt.
        auto waiters = std::move(m_initWaiters);
        m_initWaiters.clear();
        if (fails) {
            // A failed initialisation may be tried again.
            m_initializeCalled = false;
            m_ctx.journal->event(kService, "onInitializationFailed", std::string("internal: ") + why);
            for (auto& w : waiters)
                w.run(*m_ctx.world, "onInitializationFailed", [&](SecondNetworkInitializationListener& l) {
                    l.onInitializationFailed(SecondNetworkInitError::Internal, why);
                });
            return;
        }
        m_initialized = true;
        m_ctx.journal->event(kService, "onInitializationComplete");
        for (auto& w : waiters)
            w.run(*m_ctx.world, "onInitializationComplete",
                  [](SecondNetworkInitializationListener& l) { l.onInitializationComplete(); });
    });
}

void LocalSecondAdNetwork::load(const std::string& placementId, SecondNetworkLoadListener* listener) {
    m_ctx.journal->request(kService, "load", placementId);
    if (!m_ctx.system) return;
    ListenerRef<SecondNetworkLoadListener> ref(listener);
    // The first matching problem wins, and it is decided at the time of the call. m_fill.next()
    // comes last, so a load refused for another reason does not use up a fill result.
    std::optional<std::pair<SecondNetworkLoadError, std::string>> problem;
    if (placementId.empty()) problem = {{SecondNetworkLoadError::InvalidArgument, "the placement id is empty"}};
    else if (!m_initialized) problem = {{SecondNetworkLoadError::InitializeFailed, "the network is not initialised"}};
    else if (!reachable()) problem = {{SecondNetworkLoadError::Timeout, "the device is offline"}};
    else if (m_ctx.config->secondNetwork.video.failLoad)
        problem = {{SecondNetworkLoadError::Internal, "configured load failure"}};
    else if (!m_fill.next()) problem = {{SecondNetworkLoadError::NoFill, "no fill"}};

    // An empty id gets no record; any other id does, even when the load is already known to fail.
    Placement* p = placementId.empty() ? nullptr : &placement(placementId);
    int attempt = 0;
    if (p) {
        // Numbers the loads of this placement so that only the latest one may set the record. If
        // load 1 and load 2 overlap, load 1 finds attempt 2 and leaves the state alone, but its
        // listener is still answered.
        attempt = ++p->attempt;
        // A load during a showing must not overwrite Showing, because close() and click() ignore a
        // record in any other state.
        if (m_ctx.screen->find(p->recordId)->state != AdState::Showing) editRecord(*p, AdState::Loading);
    }
    m_ctx.system->after(m_ctx.config->secondNetwork.video.latency,
                        [this, life = std::weak_ptr<int>(m_life), placementId, ref, problem, attempt] {
                            if (life.expired()) return;
                            auto it = m_placements.find(placementId);
                            const bool current = it != m_placements.end() && it->second.attempt == attempt;
                            const bool showing =
                                current && m_ctx.screen->find(it->second.recordId)->state == AdState::Showing;
                            if (problem) {
                                if (current && !showing) editRecord(it->second, AdState::FailedToLoad);
                                m_ctx.journal->event(kService, "onAdFailedToLoad",
                                                     placementId + ": " + secondNetworkLoadErrorName(problem->first));
                                ref.run(*m_ctx.world, "onAdFailedToLoad", [&](SecondNetworkLoadListener& l) {
                                    l.onAdFailedToLoad(placementId, problem->first, problem->second);
                                });
                                return;
                            }
                            if (current && !showing) editRecord(it->second, AdState::Loaded);
                            m_ctx.journal->event(kService, "onAdLoaded", placementId);
                            ref.run(*m_ctx.world, "onAdLoaded",
                                    [&](SecondNetworkLoadListener& l) { l.onAdLoaded(placementId); });
                        });
}

void LocalSecondAdNetwork::show(const std::string& placementId, SecondNetworkShowListener* listener) {
    m_ctx.journal->request(kService, "show", placementId);
    if (!m_ctx.system) return;
    ListenerRef<SecondNetworkShowListener> ref(listener);
    World* world = m_ctx.world;
    auto journal = m_ctx.journal;
    auto fail = [&](SecondNetworkShowError error, std::string message) {
        m_ctx.system->post([world, journal, ref, placementId, error, message] {
            journal->event(kService, "onShowFailure", placementId + ": " + secondNetworkShowErrorName(error));
            ref.run(*world, "onShowFailure",
                    [&](SecondNetworkShowListener& l) { l.onShowFailure(placementId, error, message); });
        });
    };
    if (placementId.empty()) return fail(SecondNetworkShowError::InvalidArgument, "the placement id is empty");
    if (!m_initialized) return fail(SecondNetworkShowError::NotInitialized, "the network is not initialised");
    auto it = m_placements.find(placementId);
    // Only Loaded passes, so each showing needs its own load. A placement that is itself on the
    // screen is in state Showing and is therefore refused here as not ready, before the
    // already-showing check.
    if (it == m_placements.end() || m_ctx.screen->find(it->second.recordId)->state != AdState::Loaded)
        return fail(SecondNetworkShowError::NotReady, "the placement " + placementId + " is not loaded");
    if (!reachable()) return fail(SecondNetworkShowError::NoConnection, "the device is offline");
    // Asks the screen rather than m_placements, so a full-screen ad put there by other code blocks
    // this one too.
    if (m_ctx.screen->showingFullScreen())
        return fail(SecondNetworkShowError::AlreadyShowing, "another full-screen ad is showing");
    Placement& p = it->second;
    if (m_ctx.config->secondNetwork.video.failShow) {
        // Leaving Loaded means the placement has to be loaded again before another show() can get
        // this far.
        editRecord(p, AdState::FailedToShow);
        return fail(SecondNetworkShowError::VideoPlayerError, "configured show failure");
    }

    // Marks this showing so that timers from an earlier one do nothing. If showing 1 is closed
    // early and showing 2 begins, the timer holding token 1 finds 2 and returns.
    const int token = ++p.showToken;
    p.showListener = ref;
    if (AdRecord* r = m_ctx.screen->edit(p.recordId)) {
        r->shownAt = m_ctx.world->time().unscaledTime();
        ++r->timesShown;
        // The record is reused between showings, so the result of the previous one has to be
        // cleared or an early close would count as completed.
        r->rewardEarned = false;
        r->testMode = m_testMode;
    }
    editRecord(p, AdState::Showing);
    m_ctx.system->post([world, journal, ref, placementId] {
        journal->event(kService, "onShowStart", placementId);
        ref.run(*world, "onShowStart", [&](SecondNetworkShowListener& l) { l.onShowStart(placementId); });
    });
    std::weak_ptr<int> life = m_life;
    // Reaching the video length only marks the record; the listener hears nothing until close().
    // With a length of 10 seconds, closing at 4 reports Skipped and closing at 12 reports
    // Completed.
    m_ctx.system->after(m_ctx.config->secondNetwork.video.videoSeconds, [this, life, placementId, token] {
        if (life.expired()) return;
        Placement& q = m_placements[placementId];
        if (q.showToken != token || m_ctx.screen->find(q.recordId)->state != AdState::Showing) return;
        // Played to the end: the showing completes when it is closed.
        if (AdRecord* r = m_ctx.screen->edit(q.recordId)) r->rewardEarned = true;
    });
    // Headless runs have no user to close the ad. If this delay is shorter than the video length,
    // the showing ends as Skipped.
    if (m_ctx.headless)
        m_ctx.system->after(m_ctx.config->headless.closeAdsAfterSeconds, [this, life, placementId, token] {
            if (!life.expired()) close(placementId, token);
        });
}

// Shared by the user's close and the headless timer. Whichever comes first moves the record out of
// Showing, so the other returns early and onShowComplete is posted once per showing.
void LocalSecondAdNetwork::close(const std::string& placementId, int token) {
    auto it = m_placements.find(placementId);
    if (it == m_placements.end()) return;
    Placement& p = it->second;
    const AdRecord* r = m_ctx.screen->find(p.recordId);
    if (p.showToken != token || r->state != AdState::Showing) return;
    // Has to be read before the state changes and the record becomes available for another load.
    const ShowCompletionState state = r->rewardEarned ? ShowCompletionState::Completed : ShowCompletionState::Skipped;
    editRecord(p, AdState::Closed);
    // Copied so that the posted task still reaches this showing's listener if a later show()
    // replaces p.showListener.
    auto ref = p.showListener;
    World* world = m_ctx.world;
    auto journal = m_ctx.journal;
    m_ctx.system->post([world, journal, ref, placementId, state] {
        journal->event(kService, "onShowComplete", placementId + ": " + showCompletionStateName(state));
        ref.run(*world, "onShowComplete", [&](SecondNetworkShowListener& l) { l.onShowComplete(placementId, state); });
    });
}

// Counts only while the placement is showing. It leaves the state unchanged, so one showing can
// report several clicks, each to the listener given to show().
void LocalSecondAdNetwork::click(const std::string& placementId) {
    auto it = m_placements.find(placementId);
    if (it == m_placements.end() || m_ctx.screen->find(it->second.recordId)->state != AdState::Showing) return;
    auto ref = it->second.showListener;
    World* world = m_ctx.world;
    auto journal = m_ctx.journal;
    m_ctx.system->post([world, journal, ref, placementId] {
        journal->event(kService, "onShowClick", placementId);
        ref.run(*world, "onShowClick", [&](SecondNetworkShowListener& l) { l.onShowClick(placementId); });
    });
}

}  // namespace engine::services
