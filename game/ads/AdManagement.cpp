/*
 * Decides when the game shows ads, loads them and keeps them replaced after use. One manager
 * survives scene loads and owns the ad objects; its static handle tells it from later copies.
 * Placements pass a gate that checks the connection and starts the networks on first need, then
 * show what is loaded. Initialization needs consent, and its answer only raises a flag; the next
 * update does the loading. Closing a full-screen ad loads its successor, so a format refills
 * itself. Ad units must be chosen in onCreate and onStart, before that first load reads them.
 */
#include "game/ads/AdManagement.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/services/DeviceServices.h"
#include "game/ads/AdsConsentController.h"
#include "game/ads/OwnedCallback.h"
#include "game/core/ExecutionOrder.h"

namespace game {

namespace svc = engine::services;

// Names the one manager that does the work. A later copy compares itself with it in onCreate, and
// the other hooks ask isLiveInstance before acting.
engine::Ref<AdManagement> AdManagement::instance;

namespace {

// The network's load calls differ only in the ad type, so one pointer-to-member shape lets
// loadFormat serve the interstitial, rewarded, rewarded interstitial and app-open formats.
template <class Ad>
using LoadOperation = void (svc::MainAdNetwork::*)(const std::string&, const svc::AdRequest&, svc::AdLoadCallback<Ad>);

// One full-screen format's load: the old ad object is destroyed and
// forgotten, a fresh one is asked for, and a successful answer is kept with
// its handlers registered. A failed load leaves the format empty; it is not
// retried.
template <class Ad>
void loadFormat(AdManagement& manager, svc::MainAdNetwork* network, std::shared_ptr<Ad> AdManagement::*field,
                const std::string& unit, LoadOperation<Ad> load,
                void (AdManagement::*registerHandlers)(const std::shared_ptr<Ad>&), bool stampExpiry = false) {
    // The reference is to the manager's own field, so the reset empties the member itself and a
    // placement asking while the new load runs finds nothing to show.
    if (auto& old = manager.*field) {
        old->destroy();
        old.reset();
    }
    // Checked after the old ad is dropped: without a network the format ends up empty rather than
    // holding a used ad.
    if (!network) return;
    AdManagement* self = &manager;
    (network->*load)(unit, svc::AdRequest{},
                     ownedBy<std::shared_ptr<Ad>, std::optional<svc::AdError>>(
                         self, [self, field, stampExpiry, registerHandlers](std::shared_ptr<Ad> ad,
                                                                            std::optional<svc::AdError> error) {
                             // Either sign of failure is enough, a null ad or an error. The field
                             // was emptied before the request, so returning here leaves it null
                             // and ready() false.
                             if (!ad || error) return;
                             // Only the app-open format asks for this. The life counts from the
                             // arrival of the ad, not from the request. Were TIMEOUT 50 and the
                             // arrival at 100, ShowAppOpenAd would still show the ad at 149 but no
                             // longer at 150.
                             if (stampExpiry) self->_expireTime = self->deviceNow() + self->TIMEOUT;
                             self->*field = ad;
                             (self->*registerHandlers)(ad);
                         }));
}

template <class Ad>
bool ready(const std::shared_ptr<Ad>& ad) {
    // The null test comes first, so an empty format is simply not ready and callers need no check
    // of their own.
    return ad && ad->canShowAd();
}

}  // namespace

// --- Lifecycle -------------------------------------------------------------------

void AdManagement::onCreate() {
    // A scene that brings its own manager while one is alive must not start a second set of
    // networks and ads.
    if (AdManagement* first = instance.get(); first && first != this) {
        // The first ad manager keeps its networks and loaded ads; this one leaves.
        world().destroy(object());
        // Leaves before the settings are read, so a rejected copy has no ad units; this is why the
        // later hooks return early for it.
        return;
    }
    instance = this;
    m_settings = AdsSettings::forWorld(world());
    // The units are copied into members because test mode overwrites them, while m_settings keeps
    // the configured values.
    _smallBannerId = m_settings.smallBannerId;
    _largeBannerId = m_settings.largeBannerId;
    _loadingBannerId = m_settings.loadingBannerId;
    _interstitialAdLowId = m_settings.interstitialLowId;
    _interstitialAdHighId = m_settings.interstitialHighId;
    _rewardedId = m_settings.rewardedId;
    _rewardedInterstitialId = m_settings.rewardedInterstitialId;
    _appOpenId = m_settings.appOpenId;
    _secondNetworkId = m_settings.secondNetworkId;
    _secondNetworkVideoPlacement = m_settings.secondNetworkVideoPlacement;
}

// Both halves count: the handle may still name this component after its object has been destroyed,
// and a rejected copy is never the one it names.
bool AdManagement::isLiveInstance() const { return instance.get() == this && !object().isDestroyed(); }

void AdManagement::onStart() {
    if (!isLiveInstance()) return;
    // Keeps the device's screen from going to sleep during play. Without a device service the step
    // is skipped.
    if (auto* device = world().service<svc::DeviceServices>()) device->setSleepTimeout(svc::SleepTimeout::NeverSleep);
    if (auto* network = mainNetwork()) network->setRaiseAdEventsOnMainThread(true);
    // The foreground notification reaches this component through its
    // onApplicationPause hook, which ends with the component itself.
    world().keepAcrossLoads(object());
    // Either switch puts the build on test units: the build's file for a
    // whole test build, the scene's field for one scene.
    if (m_settings.testMode) enableTestMode = true;
    // Replaces the units copied in onCreate. It has to come before the first load, because a load
    // reads the unit at the moment it is called.
    if (enableTestMode) UseTestUnits();
}

void AdManagement::onUpdate() {
    if (!isLiveInstance()) return;
    // Set by HandleInitCompleteAction. The flag is cleared before loading, so an initialization
    // answer that arrives during the loads is kept for the next update instead of being wiped.
    if (m_loadsDue) {
        m_loadsDue = false;
        LoadEveryFormat();
    }
    // Puts game time back to normal speed, whatever scale was set, including a pause at 0.
    if (world().input().keyDown("T")) world().time().setTimeScale(1.0f);
}

void AdManagement::onApplicationPause(bool paused) {
    if (!isLiveInstance()) return;
    // Only the pause hook is used: coming back also raises the focus hook, and
    // answering both would ask the app-open ad to show twice.
    if (!paused) OnAppStateChanged(true);
}

void AdManagement::OnAppStateChanged(bool cameToForeground) {
    if (cameToForeground) ShowAppOpenAd();
}

void AdManagement::UseTestUnits() {
    // The network publishes its own test units; the game keeps no list of them.
    const svc::MainAdNetwork* network = mainNetwork();
    auto unit = [&](svc::AdFormat format) {
        // A missing network gives an empty id too, so it takes the same warning path as a format
        // without a test unit.
        std::string id = network ? network->testAdUnit(format) : std::string();
        // Never fall back to a live unit in test mode: an empty unit makes the load fail instead.
        if (id.empty())
            engine::Log::warning(std::string("ads: test mode, but the main network has no test unit for ") +
                                 svc::adFormatName(format) + "; that format stays empty");
        return id;
    };
    // The chained assignment asks once and gives the three banners the same unit, so a missing
    // banner unit is warned about once, not three times. The same holds for the two interstitials
    // below.
    _smallBannerId = _largeBannerId = _loadingBannerId = unit(svc::AdFormat::Banner);
    _interstitialAdLowId = _interstitialAdHighId = unit(svc::AdFormat::Interstitial);
    _rewardedId = unit(svc::AdFormat::Rewarded);
    _rewardedInterstitialId = unit(svc::AdFormat::RewardedInterstitial);
    _appOpenId = unit(svc::AdFormat::AppOpen);
}

svc::MainAdNetwork* AdManagement::mainNetwork() const { return world().service<svc::MainAdNetwork>(); }
svc::SecondAdNetwork* AdManagement::secondNetwork() const { return world().service<svc::SecondAdNetwork>(); }

bool AdManagement::reachable() const {
    // No device service counts as no connection, which keeps the placements and the initialization
    // off.
    auto* device = world().service<svc::DeviceServices>();
    return device && device->internetReachability() != svc::NetworkReachability::NotReachable;
}

// --- Gates ------------------------------------------------------------------------

bool AdManagement::IsInternetConnection() {
    // Stores the answer as well as returning it, so isInternet holds the result of the last check,
    // not a live state.
    isInternet = reachable();
    return isInternet;
}

bool AdManagement::CheckInitialization() {
    // Answers for the state before the call. The request that triggers InitializeAds still gets
    // false and is dropped, even when the start succeeds; the next one passes. So with consent
    // given, a first ShowInterstitial only starts the networks and a second one looks for an ad.
    if (isAdInitialized) return true;
    InitializeAds();
    return false;
}

bool AdManagement::ShowGate() {
    // The connection is tested first, so an offline request never reaches the initialization. It
    // is tested on every request, also after the networks are up.
    if (!IsInternetConnection()) return false;
    return CheckInitialization();
}

// --- Placements -------------------------------------------------------------------

void AdManagement::ShowInterstitial() {
    if (!ShowGate()) return;
    // Tries the high unit, then the low one, then the second network's video. At most one of them
    // is asked to show for a call.
    if (ready(_interstitialAdHigh)) _interstitialAdHigh->show();
    else if (ready(_interstitialAdLow)) _interstitialAdLow->show();
    else ShowNonRewardedAd();
}

void AdManagement::ShowInterstitialLoading() {
    if (!ShowGate()) return;
    // The same chain with the two units swapped: the low one goes first here, so the high one is
    // kept for ShowInterstitial when both are loaded.
    if (ready(_interstitialAdLow)) _interstitialAdLow->show();
    else if (ready(_interstitialAdHigh)) _interstitialAdHigh->show();
    else ShowNonRewardedAd();
}

void AdManagement::ShowSmallBanner() {
    if (!ShowGate()) return;
    // The gate opens once initialization has been requested, which is before the loads have run,
    // so the view can still be null here.
    if (_bannerViewSmall) _bannerViewSmall->show();
}

void AdManagement::HideSmallBanner() {
    // Hiding asks only for initialization, not for a connection: a banner already on screen must
    // be removable after the network is lost.
    if (!CheckInitialization()) return;
    if (_bannerViewSmall) _bannerViewSmall->hide();
}

void AdManagement::ShowSettingBanner() {
    if (!ShowGate()) return;
    // The settings placement swaps banners: the small one makes room for the large one, and
    // HideSettingBanner swaps them back.
    if (_bannerViewSmall) _bannerViewSmall->hide();
    if (_bannerViewLarge) _bannerViewLarge->show();
}

void AdManagement::HideSettingBanner() {
    if (!CheckInitialization()) return;
    if (_bannerViewLarge) _bannerViewLarge->hide();
    // The small banner comes back whether or not it was visible before the settings opened; no
    // earlier state is remembered.
    if (_bannerViewSmall) _bannerViewSmall->show();
}

void AdManagement::ShowSuccessBanner() {
    if (!ShowGate()) return;
    // Unlike the settings placement this leaves the small banner as it is, so HideSuccessBanner
    // has nothing to bring back.
    if (_bannerViewLarge) _bannerViewLarge->show();
}

void AdManagement::HideSuccessBanner() {
    if (!CheckInitialization()) return;
    if (_bannerViewLarge) _bannerViewLarge->hide();
}

void AdManagement::ShowLoadingBanner() {
    if (!ShowGate()) return;
    if (_bannerViewSmall) _bannerViewSmall->hide();
    // Uses a view and unit of its own, so the loading screen's banner and the settings and success
    // banner can be shown and hidden independently.
    if (_bannerViewLargeLoading) _bannerViewLargeLoading->show();
}

void AdManagement::HideLoadingBanner() {
    if (!CheckInitialization()) return;
    if (_bannerViewLargeLoading) _bannerViewLargeLoading->hide();
    if (_bannerViewSmall) _bannerViewSmall->show();
}

void AdManagement::HideAds() {
    if (!CheckInitialization()) return;
    // The views are destroyed, not just hidden. Later show and hide calls find null pointers and
    // do nothing until a load creates the views again.
    DestroySmallBannerAd();
    DestroyLargeBannerAd();
    DestroyLargeBannerLoadingAd();
}

void AdManagement::ShowAppOpenAd() {
    // An expired ad stays loaded but is not shown; it is replaced only after a close or a failed show.
    if (ready(_appOpenAd) && deviceNow() < _expireTime) _appOpenAd->show();
}

void AdManagement::openStoreAddress(const std::string& address) {
    if (auto* device = world().service<svc::DeviceServices>()) device->openUrl(address);
}

void AdManagement::RateUs() {
    // The identifier goes into the address unchanged, so it is checked first and a bad one stops
    // here with a warning.
    if (!isValidPackageId(m_settings.packageId)) {
        engine::Log::warning("ads: no valid package identifier in config/ads.json; the store page cannot be opened");
        return;
    }
    openStoreAddress("market://details?id=" + m_settings.packageId);
}

void AdManagement::MoreGames() {
    if (m_settings.publisher.empty()) {
        engine::Log::warning("ads: no publisher name in config/ads.json; the store search cannot be opened");
        return;
    }
    // A publisher name is free text and may hold spaces or signs with a meaning in a query, so it
    // is encoded before it joins the address.
    openStoreAddress("market://search?q=pub:" + encodeQueryValue(m_settings.publisher));
}

// --- Boot and initialisation ------------------------------------------------------

void AdManagement::CheckGameStatus() {
    // The boot flow forks here: online it goes through consent, offline straight to the consent
    // controller's LoadGame, so a player without a connection still gets into the game.
    isInternet = reachable();
    if (isInternet) {
        InitializeAdsConsent();
        return;
    }
    if (auto* consent = getComponent<AdsConsentController>()) consent->LoadGame();
    else engine::Log::error("ads: no AdsConsentController on \"" + object().path() + "\"; the boot flow cannot go on");
}

void AdManagement::InitializeAdsConsent() {
    // The controller set in the scene wins; a component on the same object is the fallback.
    AdsConsentController* consent = _consentController.get();
    if (!consent) consent = getComponent<AdsConsentController>();
    if (!consent) {
        engine::Log::error("ads: no AdsConsentController on \"" + object().path() + "\"; the boot flow cannot go on");
        return;
    }
    engine::Ref<AdManagement> self(this);
    // The answer may come after the manager is gone, so the callback holds a handle and looks it
    // up again instead of keeping the plain pointer.
    consent->GatherConsent([self](const std::optional<std::string>& error) {
        AdManagement* manager = self.get();
        if (!manager) return;
        // A consent error must not hold up the boot, so the game is loaded without it. On success
        // this callback only logs.
        if (error) {
            if (auto* own = manager->getComponent<AdsConsentController>()) own->LoadGame();
            return;
        }
        engine::Log::debug("Consent information updated.");
    });
}

void AdManagement::InitializeAds() {
    // May be called repeatedly: the flag makes the start happen once, and the early returns up to
    // the missing network leave it false, so a later gate check tries again.
    if (!reachable() || isAdInitialized) return;
    AdsConsentController* consent = _consentController.get();
    if (!consent) consent = getComponent<AdsConsentController>();
    // Without a consent controller nothing says ads may be requested.
    if (!consent || !consent->CanRequestAds()) return;
    auto* network = mainNetwork();
    if (!network) {
        engine::Log::warning("ads: no main ad network service; the ads stay off");
        return;
    }
    // The answer arrives through HandleInitCompleteAction, and nothing from the main network is
    // loaded before it.
    network->initialize(ownedBy<const svc::InitializationStatus&>(
        this, [this](const svc::InitializationStatus& status) { HandleInitCompleteAction(status); }));
    InitializeSecondNetwork();
    // Means that the start was requested, not that it finished. Setting it now keeps further gate
    // checks from initializing again while the first answer is pending.
    isAdInitialized = true;
}

void AdManagement::InitializeSecondNetwork() {
    auto* second = secondNetwork();
    // The second network is optional: absent, already running or unsupported, it is passed over
    // and the main network goes on alone.
    if (!second || second->isInitialized() || !second->isSupported()) return;
    // The manager is passed as the listener, so the answers come back to the on... methods at the
    // end. The test switch goes along because UseTestUnits changes only the main network's units.
    second->initialize(_secondNetworkId, enableTestMode, this);
}

void AdManagement::HandleInitCompleteAction(const svc::InitializationStatus&) {
    engine::Log::debug("Initialization complete.");
    // The loads run from this component's own next update, so every ad
    // object is created and replaced on the main thread whatever thread a
    // network answers on.
    m_loadsDue = true;
}

// Runs from onUpdate after an initialization answer. The full-screen loads replace their ad
// object, while the banner loads reuse a view that exists.
void AdManagement::LoadEveryFormat() {
    LoadAppOpenAd();
    LoadSmallBannerAd();
    LoadLargeBannerAd();
    LoadLargeBannerLoadingAd();
    LoadInterstitialAdLow();
    LoadInterstitialAdHigh();
    LoadRewardedAd();
    LoadRewardedInterstitialAd();
}

// --- Banners ------------------------------------------------------------------------

std::shared_ptr<svc::BannerView> AdManagement::makeBanner(const std::string& unit, svc::AdSize size) {
    // Without a network the result is null, which the loading, showing and hiding of banners all
    // accept.
    auto* network = mainNetwork();
    return network ? network->createBannerView(unit, size, svc::AdPosition::TopRight) : nullptr;
}

namespace {
// Takes the pointer by reference so that the manager's member is emptied too; a view that was
// destroyed but still held would be used by the next show call.
void destroyBanner(std::shared_ptr<svc::BannerView>& view) {
    if (!view) return;
    view->destroy();
    view.reset();
}

// Loads the view invisibly: it waits, hidden, for a placement to show it.
void loadHidden(svc::BannerView* view) {
    // Null when makeBanner had no network to ask.
    if (!view) return;
    view->loadAd(svc::AdRequest{});
    view->hide();
}
}  // namespace

void AdManagement::CreateSmallBannerView() {
    // Any old view is destroyed before the member is overwritten; otherwise it could stay on
    // screen with nothing left to hide it.
    destroyBanner(_bannerViewSmall);
    _bannerViewSmall = makeBanner(_smallBannerId, svc::AdSize::banner());
}

void AdManagement::LoadSmallBannerAd() {
    // An existing view is kept and only given a new ad. Since loadHidden hides it afterwards,
    // reloading a visible banner also takes it off the screen.
    if (!_bannerViewSmall) CreateSmallBannerView();
    loadHidden(_bannerViewSmall.get());
}

void AdManagement::DestroySmallBannerAd() { destroyBanner(_bannerViewSmall); }

void AdManagement::CreateLargeBannerView() {
    destroyBanner(_bannerViewLarge);
    // The same size as the loading banner, but a separate view with its own unit.
    _bannerViewLarge = makeBanner(_largeBannerId, svc::AdSize::mediumRectangle());
}

void AdManagement::LoadLargeBannerAd() {
    if (!_bannerViewLarge) CreateLargeBannerView();
    loadHidden(_bannerViewLarge.get());
}

void AdManagement::DestroyLargeBannerAd() { destroyBanner(_bannerViewLarge); }

void AdManagement::CreateLargeBannerViewLoading() {
    destroyBanner(_bannerViewLargeLoading);
    _bannerViewLargeLoading = makeBanner(_loadingBannerId, svc::AdSize::mediumRectangle());
}

void AdManagement::LoadLargeBannerLoadingAd() {
    if (!_bannerViewLargeLoading) CreateLargeBannerViewLoading();
    loadHidden(_bannerViewLargeLoading.get());
}

void AdManagement::DestroyLargeBannerLoadingAd() { destroyBanner(_bannerViewLargeLoading); }

// --- Full-screen formats -----------------------------------------------------------

void AdManagement::LoadInterstitialAdLow() {
    // The field, the unit and the handler registration must belong together: the template stores
    // the answer in the field named here, and the handlers decide which load follows a close.
    loadFormat(*this, mainNetwork(), &AdManagement::_interstitialAdLow, _interstitialAdLowId,
               &svc::MainAdNetwork::loadInterstitialAd, &AdManagement::RegisterEventHandlersLow);
}

void AdManagement::RegisterEventHandlersLow(const std::shared_ptr<svc::InterstitialAd>& ad) {
    // Closing is what refills the format: the load destroys the ad just seen and asks for another
    // with the same unit. The handler sits on the ad object, so it is registered anew for each one
    // that arrives.
    ad->onAdFullScreenContentClosed(ownedBy<>(this, [this] { LoadInterstitialAdLow(); }));
}

void AdManagement::ShowInterstitialAdLow() {
    // Shows this unit only, with no gate and no fallback to the other unit or the second network.
    if (ready(_interstitialAdLow)) _interstitialAdLow->show();
}

void AdManagement::DestroyAdInterstitialLow() {
    // Returning on null makes a repeated call harmless. Nothing is loaded in its place, so the
    // format stays empty until its load is called.
    if (!_interstitialAdLow) return;
    _interstitialAdLow->destroy();
    _interstitialAdLow.reset();
}

void AdManagement::LoadInterstitialAdHigh() {
    loadFormat(*this, mainNetwork(), &AdManagement::_interstitialAdHigh, _interstitialAdHighId,
               &svc::MainAdNetwork::loadInterstitialAd, &AdManagement::RegisterEventHandlersHigh);
}

void AdManagement::RegisterEventHandlersHigh(const std::shared_ptr<svc::InterstitialAd>& ad) {
    // Reloads the high unit only, so the two interstitials refill independently.
    ad->onAdFullScreenContentClosed(ownedBy<>(this, [this] { LoadInterstitialAdHigh(); }));
}

void AdManagement::ShowInterstitialAdHigh() {
    if (ready(_interstitialAdHigh)) _interstitialAdHigh->show();
}

void AdManagement::DestroyAdInterstitialHigh() {
    if (!_interstitialAdHigh) return;
    _interstitialAdHigh->destroy();
    _interstitialAdHigh.reset();
}

void AdManagement::LoadRewardedAd() {
    loadFormat(*this, mainNetwork(), &AdManagement::_rewardedAd, _rewardedId, &svc::MainAdNetwork::loadRewardedAd,
               &AdManagement::RegisterEventHandlersRewardedAd);
}

void AdManagement::RegisterEventHandlersRewardedAd(const std::shared_ptr<svc::RewardedAd>& ad) {
    ad->onAdFullScreenContentClosed(ownedBy<>(this, [this] { LoadRewardedAd(); }));
}

void AdManagement::ShowAd() {
    // Does nothing when no ad is ready; there is no fallback to another format.
    if (ready(_rewardedAd)) _rewardedAd->show(ownedBy<const svc::Reward&>(this, [](const svc::Reward&) {}));
}

void AdManagement::DestroyRewardedAd() {
    if (!_rewardedAd) return;
    _rewardedAd->destroy();
    _rewardedAd.reset();
}

void AdManagement::LoadRewardedInterstitialAd() {
    loadFormat(*this, mainNetwork(), &AdManagement::_rewardedInterstitialAd, _rewardedInterstitialId,
               &svc::MainAdNetwork::loadRewardedInterstitialAd, &AdManagement::RegisterEventHandlersRewardedInterstitial);
}

void AdManagement::RegisterEventHandlersRewardedInterstitial(const std::shared_ptr<svc::RewardedInterstitialAd>& ad) {
    ad->onAdFullScreenContentClosed(ownedBy<>(this, [this] { LoadRewardedInterstitialAd(); }));
}

void AdManagement::ShowRewardedInterstitialAd() {
    if (ready(_rewardedInterstitialAd))
        _rewardedInterstitialAd->show(ownedBy<const svc::Reward&>(this, [](const svc::Reward&) {}));
}

void AdManagement::DestroyRewardedInterstitialAd() {
    if (!_rewardedInterstitialAd) return;
    _rewardedInterstitialAd->destroy();
    _rewardedInterstitialAd.reset();
}

void AdManagement::LoadAppOpenAd() {
    // The last argument turns on the expiry stamp that ShowAppOpenAd compares with the clock.
    loadFormat(*this, mainNetwork(), &AdManagement::_appOpenAd, _appOpenId, &svc::MainAdNetwork::loadAppOpenAd,
               &AdManagement::RegisterEventHandlers, true);
}

void AdManagement::RegisterEventHandlers(const std::shared_ptr<svc::AppOpenAd>& ad) {
    // This format reloads after a failed show as well as after a close, and the new load also
    // renews the expiry time.
    ad->onAdFullScreenContentClosed(ownedBy<>(this, [this] { LoadAppOpenAd(); }));
    ad->onAdFullScreenContentFailed(ownedBy<const svc::AdError&>(this, [this](const svc::AdError&) { LoadAppOpenAd(); }));
}

void AdManagement::DestroyAppOpenAd() {
    if (!_appOpenAd) return;
    _appOpenAd->destroy();
    _appOpenAd.reset();
}

// --- The second network --------------------------------------------------------------

void AdManagement::LoadNonRewardedAd() {
    // Placement and listener are passed by the manager, but no ad object is kept: this network
    // holds its own loaded video, and the outcome comes back through the listener methods.
    if (auto* second = secondNetwork()) second->load(_secondNetworkVideoPlacement, this);
}

void AdManagement::ShowNonRewardedAd() {
    // Last resort of both interstitial placements. The manager does not check here whether a video
    // is loaded; it leaves the answer to the network.
    if (auto* second = secondNetwork()) second->show(_secondNetworkVideoPlacement, this);
}

// Starts this network's cycle: initialization loads the first video, and onShowComplete loads the
// next after one has played.
void AdManagement::onInitializationComplete() { LoadNonRewardedAd(); }
void AdManagement::onInitializationFailed(svc::SecondNetworkInitError, const std::string&) {}
void AdManagement::onAdLoaded(const std::string&) {}
void AdManagement::onAdFailedToLoad(const std::string&, svc::SecondNetworkLoadError, const std::string&) {}
void AdManagement::onShowFailure(const std::string&, svc::SecondNetworkShowError, const std::string&) {}
void AdManagement::onShowStart(const std::string&) {}
void AdManagement::onShowClick(const std::string&) {}
// Reloads however the showing ended, since the completion state is not looked at.
void AdManagement::onShowComplete(const std::string&, svc::ShowCompletionState) { LoadNonRewardedAd(); }

}  // namespace game

using game::AdManagement;
VELMORRA_REGISTER(AdManagement) {
    // Starts before the boot scene's GameLoad asks it for the boot flow.
    type.order(game::order::kAdManager);
    // A scene can switch this on but not overrule the build: onStart sets it to true when the
    // settings ask for test mode.
    type.field("enableTestMode", &AdManagement::enableTestMode);
    type.field("_consentController", &AdManagement::_consentController);
    // The strings are the registered names, independent of the C++ identifiers beside them. The
    // methods listed take no arguments; the main network's loads are left out, since they follow
    // from initialization and from closed ads.
    type.method("ShowInterstitial", &AdManagement::ShowInterstitial);
    type.method("ShowInterstitialLoading", &AdManagement::ShowInterstitialLoading);
    type.method("ShowSmallBanner", &AdManagement::ShowSmallBanner);
    type.method("HideSmallBanner", &AdManagement::HideSmallBanner);
    type.method("ShowSettingBanner", &AdManagement::ShowSettingBanner);
    type.method("HideSettingBanner", &AdManagement::HideSettingBanner);
    type.method("ShowSuccessBanner", &AdManagement::ShowSuccessBanner);
    type.method("HideSuccessBanner", &AdManagement::HideSuccessBanner);
    type.method("ShowLoadingBanner", &AdManagement::ShowLoadingBanner);
    type.method("HideLoadingBanner", &AdManagement::HideLoadingBanner);
    type.method("HideAds", &AdManagement::HideAds);
    type.method("ShowAppOpenAd", &AdManagement::ShowAppOpenAd);
    type.method("RateUs", &AdManagement::RateUs);
    type.method("MoreGames", &AdManagement::MoreGames);
    type.method("CheckGameStatus", &AdManagement::CheckGameStatus);
    type.method("InitializeAds", &AdManagement::InitializeAds);
    type.method("ShowAd", &AdManagement::ShowAd);
    type.method("ShowRewardedInterstitialAd", &AdManagement::ShowRewardedInterstitialAd);
    type.method("ShowInterstitialAdLow", &AdManagement::ShowInterstitialAdLow);
    type.method("ShowInterstitialAdHigh", &AdManagement::ShowInterstitialAdHigh);
    type.method("LoadNonRewardedAd", &AdManagement::LoadNonRewardedAd);
    type.method("ShowNonRewardedAd", &AdManagement::ShowNonRewardedAd);
}
