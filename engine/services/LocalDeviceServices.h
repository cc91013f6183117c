#pragma once
// The device services as shipped (desktop and headless). Reachability comes
// from the configuration, --offline, or setReachability(); addresses go
// through openableAddress() and then the launcher (the system opener in the
// window, a recording launcher headless and in tests); the share sheet puts
// the text on the clipboard and shows a notice; screen sleep goes to the
// screen-sleep control and the system setting is given back when the
// service ends.
//
// App-state changes (from the window's focus, or the harness) may be raised
// on any thread and are delivered in the frame loop: to components first
// (going to the background: onApplicationFocus(false) then
// onApplicationPause(true); coming back: onApplicationPause(false) then
// onApplicationFocus(true)), then to the subscribers. A repeated state is
// not delivered again. Showing a full-screen ad does not send the app to
// the background here.

#include <memory>
#include <vector>

#include "engine/services/DeviceServices.h"
#include "engine/services/LocalServiceContext.h"
#include "engine/services/UrlLauncher.h"

namespace engine::services {

// Headless clipboard: logs what it is given and keeps it for tests.
class HeadlessClipboardNotice final : public ClipboardNotice {
public:
    void setClipboardText(const std::string& text) override;
    void showNotice(const std::string& text) override;
    const std::string& clipboard() const { return m_clipboard; }
    const std::vector<std::string>& notices() const { return m_notices; }

private:
    std::string m_clipboard;
    std::vector<std::string> m_notices;
};

class HeadlessScreenSleep final : public ScreenSleepControl {
public:
    void keepAwake(bool awake) override { m_awake = awake; }
    bool awake() const { return m_awake; }

private:
    bool m_awake = false;
};

class LocalDeviceServices final : public DeviceServices {
public:
    LocalDeviceServices(LocalServiceContext context, NetworkReachability reachability,
                        std::shared_ptr<UrlLauncher> launcher, std::shared_ptr<ClipboardNotice> clipboard,
                        std::shared_ptr<ScreenSleepControl> screenSleep);
    ~LocalDeviceServices() override;

    NetworkReachability internetReachability() const override { return m_reachability; }
    bool openUrl(const std::string& address) override;
    void share(const ShareRequest& request) override;
    void setSleepTimeout(SleepTimeout timeout) override;
    SleepTimeout sleepTimeout() const override { return m_sleep; }
    void quit() override;

    int subscribeAppState(Callback<AppState> handler) override;
    void unsubscribeAppState(int id) override;
    AppState appState() const override { return m_appState; }
    void notifyAppState(AppState state) override;
    void setReachability(NetworkReachability reachability) override;

    // The window puts in its own (SDL) clipboard and screen saver here.
    void setClipboardNotice(std::shared_ptr<ClipboardNotice> clipboard) { m_clipboard = std::move(clipboard); }
    void setScreenSleepControl(std::shared_ptr<ScreenSleepControl> control);
    void setLauncher(std::shared_ptr<UrlLauncher> launcher) { m_launcher = std::move(launcher); }
    UrlLauncher* launcher() const { return m_launcher.get(); }

private:
    void deliverAppState(AppState state);

    LocalServiceContext m_ctx;
    NetworkReachability m_reachability;
    std::shared_ptr<UrlLauncher> m_launcher;
    std::shared_ptr<ClipboardNotice> m_clipboard;
    std::shared_ptr<ScreenSleepControl> m_screenSleep;
    SleepTimeout m_sleep = SleepTimeout::SystemSetting;
    AppState m_appState = AppState::Foreground;
    struct Subscriber {
        int id;
        Callback<AppState> handler;
    };
    std::vector<Subscriber> m_subscribers;
    int m_nextSubscriber = 1;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

}  // namespace engine::services
