#pragma once
// The device as the game sees it: network reachability, opening an address,
// the share sheet, screen sleep, quitting and the app going to the background
// and coming back. The shipped implementation is LocalDeviceServices.
//
// Two seams are left for the window layer, which alone may use SDL: the
// clipboard with its notice (ClipboardNotice) and the screen saver
// (ScreenSleepControl). Headless runs use implementations that log.

#include <string>

#include "engine/services/ServiceCallback.h"

namespace engine::services {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
enum class AppState { Foreground, Background };
// NeverSleep keeps the screen on; SystemSetting gives the choice back to the system.
enum class SleepTimeout { SystemSetting, NeverSleep };

const char* reachabilityName(NetworkReachability r);  // "none", "carrier", "local-area"
const char* appStateName(AppState s);                 // "foreground", "background"

// The platform's send action with its extras, wrapped in a chooser.
struct ShareRequest {
    std::string action = "send";
    std::string type = "text/plain";
    std::string subject;
    std::string title;
    std::string text;
    std::string chooserTitle;
};

// On the desktop the share sheet puts the text on the clipboard and shows a notice saying so.
class ClipboardNotice {
public:
    virtual ~ClipboardNotice() = default;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual void showNotice(const std::string& text) = 0;
};

class ScreenSleepControl {
public:
    virtual ~ScreenSleepControl() = default;
    virtual void keepAwake(bool awake) = 0;
};

class DeviceServices {
public:
    virtual ~DeviceServices() = default;
    virtual NetworkReachability internetReachability() const = 0;
    // Opens http, https and store ("market") addresses; anything else is refused with a warning. True if it was handed on.
    virtual bool openUrl(const std::string& address) = 0;
    virtual void share(const ShareRequest& request) = 0;
    virtual void setSleepTimeout(SleepTimeout timeout) = 0;
    virtual SleepTimeout sleepTimeout() const = 0;
    // Ends the run at the end of this frame.
    virtual void quit() = 0;

    // App-state notifications; a subscription is ended with its id.
    virtual int subscribeAppState(Callback<AppState> handler) = 0;
    virtual void unsubscribeAppState(int id) = 0;
    virtual AppState appState() const = 0;

    // --- Raised by the platform layer (the window's focus, the harness) -----
    // Safe from any thread; delivered in the frame loop.
    virtual void notifyAppState(AppState state) = 0;
    virtual void setReachability(NetworkReachability reachability) = 0;
};

}  // namespace engine::services
