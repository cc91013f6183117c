#pragma once
// The main ad network as shipped: serves marked test creatives, with fill,
// latency and failures from the configuration (ServicesConfig::mainNetwork),
// and keeps every ad's state on the AdScreen.
//
// Rules it keeps, so the game's ad manager meets the same ones a real
// network imposes:
// - Loads and banner views need initialize() to have been called; loads fail
//   with "invalid request" before that, and with "network error" while the
//   device is unreachable. Loads and initialisation while the consent status
//   does not allow ads are served but logged as warnings.
// - A full-screen ad shows once. Showing it again, showing while another
//   full-screen ad is on the screen, or showing a destroyed ad raises the
//   content-failed event instead.
// - A rewarded format pays when its creative has played for its configured
//   length; closed sooner, it pays nothing.
// - Headless runs close a showing ad after headless.closeAdsAfterSeconds of
//   unscaled time; in the window the user closes it (AdScreen::close).

#include <memory>

#include "engine/services/ConsentFacility.h"
#include "engine/services/DeviceServices.h"
#include "engine/services/LocalServiceContext.h"
#include "engine/services/MainAdNetwork.h"

namespace engine::services {

struct MainNetworkCore;

class LocalMainAdNetwork final : public MainAdNetwork {
public:
    LocalMainAdNetwork(LocalServiceContext context, std::shared_ptr<DeviceServices> device,
                       std::shared_ptr<ConsentFacility> consent);
    ~LocalMainAdNetwork() override;

    void initialize(Callback<const InitializationStatus&> onComplete) override;
    bool isInitialized() const override;
    void setRaiseAdEventsOnMainThread(bool onMainThread) override;
    bool raisesAdEventsOnMainThread() const;

    std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    void loadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                            AdLoadCallback<InterstitialAd> onLoaded) override;
    void loadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                        AdLoadCallback<RewardedAd> onLoaded) override;
    void loadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                    AdLoadCallback<RewardedInterstitialAd> onLoaded) override;
    void loadAppOpenAd(const std::string& adUnitId, const AdRequest& request,
                       AdLoadCallback<AppOpenAd> onLoaded) override;
    // The test units of the services configuration (mainNetwork.testUnits).
    std::string testAdUnit(AdFormat format) const override;

private:
    template <class Ad, class Impl>
    void loadFullScreen(AdFormat format, const char* operation, const std::string& adUnitId,
                        AdLoadCallback<Ad> onLoaded);
    std::shared_ptr<MainNetworkCore> m_core;
};

}  // namespace engine::services
