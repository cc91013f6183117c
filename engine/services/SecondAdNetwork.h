#pragma once
// The second ad network: initialised with a game id, it loads and shows an
// interstitial video by placement id and reports through listener objects.
// The shipped implementation is LocalSecondAdNetwork.
//
// A listener that is a component (the game's ad manager) is held by handle
// and called behind its error boundary; any other listener must outlive the
// calls made to it. Calls come on the main thread, in the frame loop.

#include <string>

namespace engine::services {

enum class SecondNetworkInitError { Internal, InvalidArgument, AdBlockerDetected };
enum class SecondNetworkLoadError { InitializeFailed, Internal, InvalidArgument, NoFill, Timeout };
enum class SecondNetworkShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection,
                                    AlreadyShowing, InternalError };
enum class ShowCompletionState { Skipped, Completed, Unknown };

const char* secondNetworkInitErrorName(SecondNetworkInitError e);
const char* secondNetworkLoadErrorName(SecondNetworkLoadError e);
const char* secondNetworkShowErrorName(SecondNetworkShowError e);
const char* showCompletionStateName(ShowCompletionState s);

class SecondNetworkInitializationListener {
public:
    virtual ~SecondNetworkInitializationListener() = default;
    virtual void onInitializationComplete() = 0;
    virtual void onInitializationFailed(SecondNetworkInitError error, const std::string& message) = 0;
};

class SecondNetworkLoadListener {
public:
    virtual ~SecondNetworkLoadListener() = default;
    virtual void onAdLoaded(const std::string& placementId) = 0;
    virtual void onAdFailedToLoad(const std::string& placementId, SecondNetworkLoadError error,
                                  const std::string& message) = 0;
};

class SecondNetworkShowListener {
public:
    virtual ~SecondNetworkShowListener() = default;
    virtual void onShowFailure(const std::string& placementId, SecondNetworkShowError error,
                               const std::string& message) = 0;
    virtual void onShowStart(const std::string& placementId) = 0;
    virtual void onShowClick(const std::string& placementId) = 0;
    virtual void onShowComplete(const std::string& placementId, ShowCompletionState state) = 0;
};

class SecondAdNetwork {
public:
    virtual ~SecondAdNetwork() = default;
    virtual void initialize(const std::string& gameId, bool testMode, SecondNetworkInitializationListener* listener) = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isSupported() const = 0;
    virtual void load(const std::string& placementId, SecondNetworkLoadListener* listener) = 0;
    virtual void show(const std::string& placementId, SecondNetworkShowListener* listener) = 0;
};

}  // namespace engine::services
