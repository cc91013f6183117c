#pragma once
// The game's one ad manager. It lives on an object of the boot scene that is
// kept across every later scene load and is reached through `instance`; a
// second one (the boot scene loaded again from the home button) destroys its
// own object so the first keeps its loaded ads.
//
// It brings both ad networks up once per run (after the consent step allows
// ads), keeps one ad object per format loaded, and offers the placements the
// rest of the game calls at fixed points of the flow. A placement never waits
// for an ad: it shows what is ready at the moment of the call.
//
// Gates. Placements that show something read the network first (nothing
// without it), then start the initialisation if it has not happened and show
// nothing on that call. Placements that hide or destroy skip the network read.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/services/MainAdNetwork.h"
#include "engine/services/SecondAdNetwork.h"
#include "game/ads/AdsSettings.h"

namespace game {

class AdsConsentController;

class AdManagement : public engine::Component,
                     public engine::services::SecondNetworkInitializationListener,
                     public engine::services::SecondNetworkLoadListener,
                     public engine::services::SecondNetworkShowListener {
public:
    using Clock = std::chrono::system_clock;
    // The device clock the app-open expiry is measured on; tests put in their own.
    using DeviceClock = std::function<Clock::time_point()>;

    static engine::Ref<AdManagement> instance;

    // --- Fields --------------------------------------------------------------
    bool enableTestMode = false;
    engine::Ref<AdsConsentController> _consentController;
    bool isAdInitialized = false;
    bool isInternet = false;
    const std::chrono::hours TIMEOUT{4};
    Clock::time_point _expireTime{};

    std::shared_ptr<engine::services::AppOpenAd> _appOpenAd;
    std::shared_ptr<engine::services::BannerView> _bannerViewSmall;
    std::shared_ptr<engine::services::BannerView> _bannerViewLarge;
    std::shared_ptr<engine::services::BannerView> _bannerViewLargeLoading;
    std::shared_ptr<engine::services::InterstitialAd> _interstitialAdLow;
    std::shared_ptr<engine::services::InterstitialAd> _interstitialAdHigh;
    // Read directly by the rewarded offers.
    std::shared_ptr<engine::services::RewardedAd> _rewardedAd;
    std::shared_ptr<engine::services::RewardedInterstitialAd> _rewardedInterstitialAd;

    // The units in use: the live ones from config/ads.json, or the network's
    // test units once test mode is applied at start.
    std::string _smallBannerId;
    std::string _largeBannerId;
    std::string _loadingBannerId;
    std::string _interstitialAdLowId;
    std::string _interstitialAdHighId;
    std::string _rewardedId;
    std::string _rewardedInterstitialId;
    std::string _appOpenId;
    std::string _secondNetworkId;
    std::string _secondNetworkVideoPlacement = "Interstitial_Android";

    // --- Placements ----------------------------------------------------------
    void ShowInterstitial();
    void ShowInterstitialLoading();
    void ShowSmallBanner();
    void HideSmallBanner();
    void ShowSettingBanner();
    void HideSettingBanner();
    void ShowSuccessBanner();
    void HideSuccessBanner();
    void ShowLoadingBanner();
    void HideLoadingBanner();
    void HideAds();
    void ShowAppOpenAd();
    void RateUs();
    void MoreGames();
    bool IsInternetConnection();

    // --- Boot and initialisation ---------------------------------------------
    void CheckGameStatus();
    void InitializeAds();

    // --- Formats --------------------------------------------------------------
    void CreateSmallBannerView();
    void LoadSmallBannerAd();
    void DestroySmallBannerAd();
    void CreateLargeBannerView();
    void LoadLargeBannerAd();
    void DestroyLargeBannerAd();
    void CreateLargeBannerViewLoading();
    void LoadLargeBannerLoadingAd();
    void DestroyLargeBannerLoadingAd();

    void LoadInterstitialAdLow();
    void ShowInterstitialAdLow();
    void DestroyAdInterstitialLow();
    void RegisterEventHandlersLow(const std::shared_ptr<engine::services::InterstitialAd>& ad);
    void LoadInterstitialAdHigh();
    void ShowInterstitialAdHigh();
    void DestroyAdInterstitialHigh();
    void RegisterEventHandlersHigh(const std::shared_ptr<engine::services::InterstitialAd>& ad);
    void LoadRewardedAd();
    void ShowAd();
    void DestroyRewardedAd();
    void RegisterEventHandlersRewardedAd(const std::shared_ptr<engine::services::RewardedAd>& ad);
    void LoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();
    void DestroyRewardedInterstitialAd();
    void RegisterEventHandlersRewardedInterstitial(const std::shared_ptr<engine::services::RewardedInterstitialAd>& ad);
    void LoadAppOpenAd();
    void DestroyAppOpenAd();
    void RegisterEventHandlers(const std::shared_ptr<engine::services::AppOpenAd>& ad);

    // --- The second network ----------------------------------------------------
    void LoadNonRewardedAd();
    void ShowNonRewardedAd();
    void onInitializationComplete() override;
    void onInitializationFailed(engine::services::SecondNetworkInitError error, const std::string& message) override;
    void onAdLoaded(const std::string& placementId) override;
    void onAdFailedToLoad(const std::string& placementId, engine::services::SecondNetworkLoadError error,
                          const std::string& message) override;
    void onShowFailure(const std::string& placementId, engine::services::SecondNetworkShowError error,
                       const std::string& message) override;
    void onShowStart(const std::string& placementId) override;
    void onShowClick(const std::string& placementId) override;
    void onShowComplete(const std::string& placementId, engine::services::ShowCompletionState state) override;

    // --- Device clock ------------------------------------------------------------
    void setDeviceClock(DeviceClock clock) { m_clock = std::move(clock); }
    Clock::time_point deviceNow() const { return m_clock ? m_clock() : Clock::now(); }

    // --- Hooks -----------------------------------------------------------------
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onApplicationPause(bool paused) override;

private:
    bool isLiveInstance() const;
    bool CheckInitialization();
    // Gate N: network first, then initialisation.
    bool ShowGate();
    void InitializeAdsConsent();
    void InitializeSecondNetwork();
    void HandleInitCompleteAction(const engine::services::InitializationStatus& status);
    void LoadEveryFormat();
    void OnAppStateChanged(bool cameToForeground);
    void UseTestUnits();
    bool reachable() const;
    void openStoreAddress(const std::string& address);

    engine::services::MainAdNetwork* mainNetwork() const;
    engine::services::SecondAdNetwork* secondNetwork() const;

    std::shared_ptr<engine::services::BannerView> makeBanner(const std::string& unit, engine::services::AdSize size);

    AdsSettings m_settings;
    DeviceClock m_clock;
    bool m_loadsDue = false;  // initialisation answered; the loads run at the next update
};

}  // namespace game
