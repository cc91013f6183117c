/*
 * Stands in for a phone's system services on the desktop: it opens checked addresses, shares
 * through the clipboard, holds the screen awake, and tells the game about app-state changes.
 * Requests are journalled and passed to replaceable helpers for launching, clipboard and screen
 * sleep. App-state changes take a longer path: notifyAppState only queues them, and
 * deliverAppState later drops repeats, calls the component hooks and then runs the subscribers
 * that are still registered.
 */
#include "engine/services/LocalDeviceServices.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::services {

namespace {
constexpr const char* kService = "device";

// Renders text as a JSON string so that quotes and line breaks cannot break up a log line: a"b is
// logged as "a\"b". The replace handler substitutes invalid UTF-8, where the default would throw.
std::string quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

const char* reachabilityName(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable: return "none";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "carrier";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "local-area";
    }
    return "?";
}

const char* appStateName(AppState s) { return s == AppState::Foreground ? "foreground" : "background"; }

void HeadlessClipboardNotice::setClipboardText(const std::string& text) {
    m_clipboard = text;
    Log::info("device: clipboard set to " + quoted(text));
}

void HeadlessClipboardNotice::showNotice(const std::string& text) {
    m_notices.push_back(text);
    Log::info("device: notice " + quoted(text));
}

// A null helper is replaced by a recording or headless one, so a caller may pass just the helpers
// it has.
LocalDeviceServices::LocalDeviceServices(LocalServiceContext context, NetworkReachability reachability,
                                         std::shared_ptr<UrlLauncher> launcher,
                                         std::shared_ptr<ClipboardNotice> clipboard,
                                         std::shared_ptr<ScreenSleepControl> screenSleep)
    : m_ctx(std::move(context)),
      m_reachability(reachability),
      m_launcher(launcher ? std::move(launcher) : std::make_shared<RecordingLauncher>()),
      m_clipboard(clipboard ? std::move(clipboard) : std::make_shared<HeadlessClipboardNotice>()),
      m_screenSleep(screenSleep ? std::move(screenSleep) : std::make_shared<HeadlessScreenSleep>()) {}

LocalDeviceServices::~LocalDeviceServices() {
    // Whatever the game asked for, the system's own sleep setting comes back when the game ends.
    if (m_sleep == SleepTimeout::NeverSleep && m_screenSleep) m_screenSleep->keepAwake(false);
}

// Launches the address that openableAddress returns, not the text the game passed. False means
// either that the address was refused, which is logged with the reason, or that the launcher is
// missing or reported failure.
bool LocalDeviceServices::openUrl(const std::string& address) {
    m_ctx.journal->request(kService, "openUrl", address);
    std::string why;
    auto target = openableAddress(address, m_ctx.config->device.storeWebBase, why);
    if (!target) {
        Log::warning("device: refused to open " + quoted(address) + ": " + why);
        return false;
    }
    return m_launcher && m_launcher->launch(*target);
}

void LocalDeviceServices::share(const ShareRequest& request) {
    m_ctx.journal->request(kService, "share", request.text);
    if (!m_clipboard) return;
    // The desktop has no share sheet: the text goes to the clipboard, and the player is told so.
    m_clipboard->setClipboardText(request.text);
    m_clipboard->showNotice("Copied to the clipboard: paste it wherever you want to share it");
}

void LocalDeviceServices::setSleepTimeout(SleepTimeout timeout) {
    m_ctx.journal->request(kService, "setSleepTimeout", timeout == SleepTimeout::NeverSleep ? "never" : "system");
    m_sleep = timeout;
    if (m_screenSleep) m_screenSleep->keepAwake(timeout == SleepTimeout::NeverSleep);
}

// Hands the current request over: the old control is released first, so it does not keep the
// screen awake after being replaced, and the new one takes up the setting in force. With
// NeverSleep active, the old gets keepAwake(false) and the new keepAwake(true).
void LocalDeviceServices::setScreenSleepControl(std::shared_ptr<ScreenSleepControl> control) {
    if (m_screenSleep && m_sleep == SleepTimeout::NeverSleep) m_screenSleep->keepAwake(false);
    m_screenSleep = std::move(control);
    if (m_screenSleep) m_screenSleep->keepAwake(m_sleep == SleepTimeout::NeverSleep);
}

void LocalDeviceServices::quit() {
    m_ctx.journal->request(kService, "quit");
    m_ctx.world->requestQuit();
}

// Ids start at 1 and are not reused, so an outdated id passed to unsubscribeAppState cannot remove
// a later subscriber; an unknown id is ignored.
int LocalDeviceServices::subscribeAppState(Callback<AppState> handler) {
    m_ctx.journal->request(kService, "subscribeAppState");
    handler.adoptOwner(*m_ctx.world);
    const int id = m_nextSubscriber++;
    m_subscribers.push_back({id, std::move(handler)});
    return id;
}

void LocalDeviceServices::unsubscribeAppState(int id) {
    m_ctx.journal->request(kService, "unsubscribeAppState");
    m_subscribers.erase(
        std::remove_if(m_subscribers.begin(), m_subscribers.end(), [id](const Subscriber& s) { return s.id == id; }),
        m_subscribers.end());
}

void LocalDeviceServices::notifyAppState(AppState state) {
    if (!m_ctx.system) return;
    // Only the queue is touched here: this may run on the platform's thread.
    m_ctx.system->post([this, life = std::weak_ptr<int>(m_life), state] {
        if (!life.expired()) deliverAppState(state);
    });
}

void LocalDeviceServices::deliverAppState(AppState state) {
    // Compared at delivery, not when the change was raised. From the foreground, a queued
    // background then foreground are both delivered, while background twice gives one delivery.
    if (state == m_appState) return;
    // Stored before the hooks run, so a hook that asks for appState() gets the new state.
    m_appState = state;
    m_ctx.journal->event(kService, "onAppStateChanged", appStateName(state));
    World& world = *m_ctx.world;
    // Handles, since a hook may destroy other components on the way.
    std::vector<Ref<Component>> components;
    // Lists the components active at this moment; one created by a hook during this delivery is
    // not called for it.
    for (Component* c : world.findComponents<Component>())
        if (c->isActiveAndEnabled()) components.emplace_back(c);
    const bool background = state == AppState::Background;
    // Looks up each handle again before each call, because an earlier hook may have destroyed or
    // disabled the component. One hook goes round all listed components before the next hook
    // starts.
    auto each = [&](const char* hook, auto call) {
        for (const auto& ref : components)
            if (Component* c = ref.get(); c && c->isActiveAndEnabled()) world.guarded(c, hook, [&] { call(*c); });
    };
    if (background) {
        each("onApplicationFocus", [](Component& c) { c.onApplicationFocus(false); });
        each("onApplicationPause", [](Component& c) { c.onApplicationPause(true); });
    } else {
        each("onApplicationPause", [](Component& c) { c.onApplicationPause(false); });
        each("onApplicationFocus", [](Component& c) { c.onApplicationFocus(true); });
    }
    // Iterates over a copy, since a handler may subscribe or unsubscribe while it runs. The check
    // against the live list skips a subscriber that an earlier handler removed; one added
    // meanwhile waits for the next change.
    const std::vector<Subscriber> subscribers = m_subscribers;
    for (const auto& s : subscribers) {
        const bool stillSubscribed = std::any_of(m_subscribers.begin(), m_subscribers.end(),
                                                 [&](const Subscriber& x) { return x.id == s.id; });
        if (stillSubscribed) s.handler.run(world, "onAppStateChanged", state);
    }
}

// Nothing is pushed to the game here beyond the journal entry: the new value takes effect when
// someone next asks internetReachability().
void LocalDeviceServices::setReachability(NetworkReachability reachability) {
    if (reachability == m_reachability) return;
    m_reachability = reachability;
    m_ctx.journal->event(kService, "onReachabilityChanged", reachabilityName(reachability));
}

}  // namespace engine::services
