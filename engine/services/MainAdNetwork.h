#pragma once
// The main ad network as the game sees it: initialisation, banner views and
// the full-screen formats (interstitial, rewarded, rewarded interstitial,
// app-open). The shipped implementation is LocalMainAdNetwork; an adapter for
// a real network implements the same classes.
//
// Every answer (a completion, an event) comes later, on the main thread, in
// the frame loop (ServicesSystem) — never inside the call that asked for it.
// Callbacks given from inside a component's hook belong to that component:
// they run behind its error boundary and are dropped once it is destroyed.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/AdTypes.h"
#include "engine/services/ServiceCallback.h"

namespace engine::services {

struct AdapterStatus {
    bool ready = false;
    std::string description;
};

struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;  // by adapter name
};

// A banner: created for a unit, a size and an anchor; visible from creation
// until hidden; drawn once it has loaded.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Frees the view; every later call is ignored (with a warning).
    virtual void destroy() = 0;

    virtual const std::string& adUnitId() const = 0;
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;
    virtual bool isLoaded() const = 0;
    virtual bool isShown() const = 0;      // shown since creation or the last show(), not hidden
    virtual bool isDestroyed() const = 0;

    // Events; each call adds a handler.
    virtual void onBannerAdLoaded(Callback<> handler) = 0;
    virtual void onBannerAdLoadFailed(Callback<const AdError&> handler) = 0;
    virtual void onAdImpressionRecorded(Callback<> handler) = 0;
    virtual void onAdClicked(Callback<> handler) = 0;
};

// What every full-screen ad offers. An ad shows at most once; a fresh one is loaded to show again.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual bool canShowAd() const = 0;
    virtual void destroy() = 0;
    virtual const std::string& adUnitId() const = 0;
    virtual AdFormat format() const = 0;

    virtual void onAdFullScreenContentOpened(Callback<> handler) = 0;
    virtual void onAdFullScreenContentClosed(Callback<> handler) = 0;
    virtual void onAdFullScreenContentFailed(Callback<const AdError&> handler) = 0;
    virtual void onAdImpressionRecorded(Callback<> handler) = 0;
    virtual void onAdClicked(Callback<> handler) = 0;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

// The rewarded formats call `onUserEarnedReward` when the user has watched the ad to the end.
class RewardedAd : public FullScreenAd {
public:
    virtual void show(Callback<const Reward&> onUserEarnedReward) = 0;
    virtual Reward getRewardItem() const = 0;
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    virtual void show(Callback<const Reward&> onUserEarnedReward) = 0;
    virtual Reward getRewardItem() const = 0;
};

// A load answers once: with an ad and no error, or with no ad and an error.
template <class Ad>
using AdLoadCallback = Callback<std::shared_ptr<Ad>, std::optional<AdError>>;

class MainAdNetwork {
public:
    virtual ~MainAdNetwork() = default;
    virtual void initialize(Callback<const InitializationStatus&> onComplete) = 0;
    virtual bool isInitialized() const = 0;
    // Asks for every ad event on the engine's main thread. The local network
    // has no threads of its own and always answers there; the setting is
    // kept for adapters of networks that raise events on their own threads.
    virtual void setRaiseAdEventsOnMainThread(bool onMainThread) = 0;

    virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual void loadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                    AdLoadCallback<InterstitialAd> onLoaded) = 0;
    virtual void loadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                                AdLoadCallback<RewardedAd> onLoaded) = 0;
    virtual void loadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                            AdLoadCallback<RewardedInterstitialAd> onLoaded) = 0;
    virtual void loadAppOpenAd(const std::string& adUnitId, const AdRequest& request,
                               AdLoadCallback<AppOpenAd> onLoaded) = 0;
    // The network's published test unit of a format, for test mode; "" when it has none.
    virtual std::string testAdUnit(AdFormat format) const = 0;
};

}  // namespace engine::services
