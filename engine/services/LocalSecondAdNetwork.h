#pragma once
// The second ad network as shipped: one interstitial video per placement,
// with fill, latency and failures from ServicesConfig::secondNetwork.
//
// The listener calls follow the order a real network keeps:
//   initialize -> onInitializationComplete | onInitializationFailed
//   load       -> onAdLoaded | onAdFailedToLoad
//   show       -> onShowStart, [onShowClick...], onShowComplete
//              |  onShowFailure (not initialised, not loaded, offline,
//                 another ad showing, configured failure)
// A placement shows once per load. onShowComplete says Completed when the
// video played to its end (secondNetwork.video.videoSeconds) and Skipped
// when it was closed sooner. Headless runs close it after
// headless.closeAdsAfterSeconds.

#include <map>
#include <memory>
#include <string>

#include "engine/services/DeviceServices.h"
#include "engine/services/LocalServiceContext.h"
#include "engine/services/SecondAdNetwork.h"
#include "engine/services/ServiceCallback.h"

namespace engine::services {

class LocalSecondAdNetwork final : public SecondAdNetwork {
public:
    LocalSecondAdNetwork(LocalServiceContext context, std::shared_ptr<DeviceServices> device);

    void initialize(const std::string& gameId, bool testMode, SecondNetworkInitializationListener* listener) override;
    bool isInitialized() const override { return m_initialized; }
    bool isSupported() const override;
    void load(const std::string& placementId, SecondNetworkLoadListener* listener) override;
    void show(const std::string& placementId, SecondNetworkShowListener* listener) override;

    bool testMode() const { return m_testMode; }
    const std::string& gameId() const { return m_gameId; }

private:
    struct Placement {
        int recordId = 0;
        int attempt = 0;     // the latest load; older answers are dropped
        int showToken = 0;   // the current showing
        ListenerRef<SecondNetworkShowListener> showListener;
    };
    Placement& placement(const std::string& id);
    bool reachable() const;
    void editRecord(const Placement& p, AdState state);
    void close(const std::string& placementId, int token);
    void click(const std::string& placementId);

    LocalServiceContext m_ctx;
    std::shared_ptr<DeviceServices> m_device;
    FillDraw m_fill;
    bool m_initializeCalled = false;
    bool m_initialized = false;
    bool m_testMode = false;
    std::string m_gameId;
    std::vector<ListenerRef<SecondNetworkInitializationListener>> m_initWaiters;
    std::map<std::string, Placement> m_placements;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

}  // namespace engine::services
