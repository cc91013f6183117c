// Device services: which addresses open and how they reach the system
// opener, the share sheet, screen sleep, quitting, reachability and the app
// going to the background and back.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "ServicesFixture.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"

using namespace services_test;

namespace {

constexpr const char* kStore = "https://store.example.com/apps/";

// One address with its expected outcome: either the exact text to hand to the opener, or a refusal
// with a piece of its reason.
struct AddressCase {
    const char* address;
    std::optional<std::string> opens;  // nullopt: refused
    const char* why = "";              // part of the refusal's reason
    friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.address; }
};

class ServicesOpenableAddressCase : public ::testing::TestWithParam<AddressCase> {};

// Comparing the optional checks both whether the address opens and its exact text. The reason is
// checked for refusals alone, and as a substring, so the full wording may change around it.
TEST_P(ServicesOpenableAddressCase, OnlyWebAndStoreAddressesOpen) {
    const auto& c = GetParam();
    std::string why;
    const auto result = svc::openableAddress(c.address, kStore, why);
    EXPECT_EQ(result, c.opens);
    if (!c.opens) {
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Local, ServicesOpenableAddressCase,
    ::testing::Values(
        AddressCase{"https://torvask.example.com/privacy", "https://torvask.example.com/privacy"},
        AddressCase{"http://example.com", "http://example.com"},
        AddressCase{"HTTPS://Example.com/A", "HTTPS://Example.com/A"},
        AddressCase{"market://details?id=com.torvask.velmorra",
                    "https://store.example.com/apps/details?id=com.torvask.velmorra"},
        AddressCase{"market://search?q=pub:Torvask", "https://store.example.com/apps/search?q=pub:Torvask"},
        AddressCase{"market://details?id=x&referrer=utm_source=Velmorra",
                    "https://store.example.com/apps/details?id=x&referrer=utm_source=Velmorra"},
        AddressCase{"https://example.com/a b;rm -rf ~", "https://example.com/a b;rm -rf ~"},
        AddressCase{"file:///etc/passwd", std::nullopt, "only http, https and store"},
        AddressCase{"javascript:alert(1)", std::nullopt, "only http, https and store"},
        AddressCase{"ftp://example.com/x", std::nullopt, "only http, https and store"},
        AddressCase{"intent://scan#Intent;end", std::nullopt, "only http, https and store"},
        AddressCase{"--help", std::nullopt, "only http, https and store"},
        AddressCase{"/usr/bin/env", std::nullopt, "only http, https and store"},
        AddressCase{"example.com", std::nullopt, "only http, https and store"},
        AddressCase{"https:///etc/passwd", std::nullopt, "needs a host"},
        AddressCase{"https:example.com", std::nullopt, "needs a host"},
        AddressCase{"https://example.com/\nX-Injected: 1", std::nullopt, "control characters"},
        AddressCase{"market:details", std::nullopt, "market://"},
        AddressCase{"", std::nullopt, "empty"}));

// Without a store page there is nothing to rewrite a market address to, so it is refused.
TEST(ServicesOpenableAddress, StoreAddressesNeedAStoreWebPage) {
    std::string why;
    EXPECT_FALSE(svc::openableAddress("market://details?id=x", "", why));
    EXPECT_NE(why.find("no store web page is configured"), std::string::npos);
    // The address is 14 + 2100 = 2114 characters long, and it is refused for its length although
    // its scheme and host are valid.
    EXPECT_FALSE(svc::openableAddress("https://e.com/" + std::string(2100, 'a'), kStore, why));
}

class ServicesDevice : public ServicesTest {};

TEST_F(ServicesDevice, ARefusedAddressIsWarnedAboutAndNeverLaunched) {
    install();
    EXPECT_FALSE(services.device->openUrl("tel:+15550100"));
    EXPECT_TRUE(launcher->launched().empty());
    // The log line names the service, the refused address and the reason, so a refusal can be
    // traced from the log.
    EXPECT_TRUE(log->containsText("device: refused to open \"tel:+15550100\": only http, https and store"));
    EXPECT_TRUE(services.device->openUrl("market://details?id=com.torvask.velmorra"));
    // The launcher receives the rewritten store address, while the journal below keeps both
    // addresses as the game passed them, the refused one included.
    EXPECT_EQ(launcher->launched(),
              (std::vector<std::string>{"https://store.example.com/apps/details?id=com.torvask.velmorra"}));
    EXPECT_EQ(services.context.journal->requests("device"),
              (std::vector<std::string>{"openUrl tel:+15550100", "openUrl market://details?id=com.torvask.velmorra"}));
}

// With no launcher given, the configuration decides which kind is made. The casts check the type
// only; no address is opened, so the test starts no program even in the second half.
TEST_F(ServicesDevice, HeadlessRunsOpenNothingUnlessTheConfigurationSaysSo) {
    options.launcher = nullptr;
    install();
    EXPECT_NE(dynamic_cast<svc::RecordingLauncher*>(services.device->launcher()), nullptr);
    services = {};
    config->device.openAddressesWhenHeadless = true;
    install();
    EXPECT_NE(dynamic_cast<svc::SystemOpener*>(services.device->launcher()), nullptr);
}

// Replaces the function that starts the program, so the exact arguments can be seen without
// running anything.
TEST(ServicesSystemOpener, TheAddressIsOneArgumentWhateverItHolds) {
    std::string program;
    std::vector<std::string> argv;
    svc::SystemOpener opener("/usr/bin/xdg-open", [&](const std::string& p, const std::vector<std::string>& a) {
        program = p;
        argv = a;
        // Stands for a process that could not be created, which launch() must turn into false.
        return static_cast<pid_t>(-1);  // nothing started; the opener reports it
    });
    // Set by hand because the replacement function makes no system call that would set it.
    errno = ENOENT;
    // Holds a space, quotes, a semicolon, backquotes and redirections, each of which a shell would
    // act on.
    const std::string address = "https://example.com/a b\"c';$(touch x)`id`|&>out";
    EXPECT_FALSE(opener.launch(address));
    EXPECT_EQ(program, "/usr/bin/xdg-open");
    // By convention the first argument is the program itself, so the whole address is the second
    // and last one.
    EXPECT_EQ(argv, (std::vector<std::string>{"/usr/bin/xdg-open", address}));
}

// A stand-in opener: a script that writes how many arguments it got and the first one.
std::filesystem::path writeProbe(const std::filesystem::path& dir) {
    // Returns the path of the script. The script writes beside itself, using the folder part of
    // its own path, so a test finds args.txt in the directory it passed in.
    const auto probe = dir / "probe-opener";
    // The temporary stream closes at the end of this statement. That matters because Linux refuses
    // to run a file that is still open for writing.
    std::ofstream(probe) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.txt\"\n";
    ::chmod(probe.c_str(), 0755);
    return probe;
}

// Runs a real child process. The address carries two commands, one after a semicolon and one in
// $(...), and both would create the canary file if a shell ever read the text.
TEST(ServicesSystemOpener, AStartedOpenerReceivesTheAddressUntouchedByAnyShell) {
    TempDir dir;
    const auto probe = writeProbe(dir.path());
    const auto canary = dir.path() / "canary";
    const std::string address = "https://example.com/a b;touch " + canary.string() + " $(touch " + canary.string() + ")";
    svc::SystemOpener opener(probe.string());
    ASSERT_TRUE(opener.launch(address));
    // Waiting comes before reading, since the child runs alongside the test and args.txt may not
    // exist yet. The result holds one exit code for the one child started.
    EXPECT_EQ(opener.waitForChildren(), (std::vector<int>{0}));
    std::ifstream in(dir.path() / "args.txt");
    std::string count, first;
    std::getline(in, count);
    std::getline(in, first);
    // A count of 1 shows that the spaces did not split the address into several arguments.
    EXPECT_EQ(count, "1");
    EXPECT_EQ(first, address);
    EXPECT_FALSE(std::filesystem::exists(canary)) << "part of the address ran as a command";
}

TEST(ServicesSystemOpener, TheOpenerIsOnlyLookedForInSystemFolders) {
    const std::string found = svc::SystemOpener::findSystemOpener();
    // A machine without an opener gives an empty path, which is a valid result, so the folder
    // check is skipped there.
    if (!found.empty()) {
        EXPECT_TRUE(found.rfind("/usr/bin/", 0) == 0 || found.rfind("/bin/", 0) == 0 ||
                    found.rfind("/usr/local/bin/", 0) == 0)
            << found;
    }
    // An empty program path makes launch() return false, which is how a machine without an opener
    // behaves.
    svc::SystemOpener none("");
    EXPECT_FALSE(none.launch("https://example.com"));
}

TEST_F(ServicesDevice, SharingPutsTheTextOnTheClipboardWithANotice) {
    // Kept by the test as well as by the options, so its contents can be inspected after the
    // share.
    auto clipboard = std::make_shared<svc::HeadlessClipboardNotice>();
    options.clipboard = clipboard;
    install();
    svc::ShareRequest request;
    request.subject = "Check out our new game";
    request.title = "Velmorra";
    request.text = "https://store.example.com/apps/details?id=com.torvask.velmorra";
    request.chooserTitle = "Share Via";
    services.device->share(request);
    // The subject, title and chooser title do not end up in the clipboard text.
    EXPECT_EQ(clipboard->clipboard(), request.text) << "the shared text is the body alone";
    ASSERT_EQ(clipboard->notices().size(), 1u);
    EXPECT_TRUE(log->containsText("device: clipboard set to \"https://store.example.com"));
}

TEST_F(ServicesDevice, KeepingTheScreenAwakeIsUndoneWhenTheGameEnds) {
    // The shared pointer keeps this object alive after the services and the world are gone, so it
    // can still be asked for its state.
    auto sleep = std::make_shared<svc::HeadlessScreenSleep>();
    options.screenSleep = sleep;
    install();
    services.device->setSleepTimeout(svc::SleepTimeout::NeverSleep);
    EXPECT_TRUE(sleep->awake());
    EXPECT_EQ(services.device->sleepTimeout(), svc::SleepTimeout::NeverSleep);
    // The setting outlives the process's interest in it unless it is undone, so the test lets go
    // of its service handles and then of the world before looking.
    services = {};
    world.reset();
    EXPECT_FALSE(sleep->awake()) << "the system setting must come back";
}

TEST_F(ServicesDevice, QuitEndsTheRun) {
    install();
    EXPECT_FALSE(world->quitRequested());
    // Quitting raises a request on the world and returns. The flag can be read at once, without
    // stepping a frame.
    services.device->quit();
    EXPECT_TRUE(world->quitRequested());
}

TEST_F(ServicesDevice, ReachabilityFollowsTheConfigurationTheFlagAndThePlatform) {
    config->device.reachability = svc::NetworkReachability::ReachableViaCarrierDataNetwork;
    install();
    EXPECT_EQ(services.device->internetReachability(), svc::NetworkReachability::ReachableViaCarrierDataNetwork);
    // A value set while running replaces the configured one immediately.
    services.device->setReachability(svc::NetworkReachability::NotReachable);
    EXPECT_EQ(services.device->internetReachability(), svc::NetworkReachability::NotReachable);
    services = {};
    options.offline = true;
    // Configured as reachable on purpose, so that NotReachable below can come only from the
    // offline option.
    config->device.reachability = svc::NetworkReachability::ReachableViaLocalAreaNetwork;
    install();
    EXPECT_EQ(services.device->internetReachability(), svc::NetworkReachability::NotReachable) << "--offline wins";
}

// Writes the app hooks it receives into a shared list.
class SvcAppHooks : public engine::Component {
public:
    // One list is shared by the components and the subscriber, which makes the order between them
    // visible.
    std::shared_ptr<std::vector<std::string>> seen;
    std::string label;
    void onApplicationPause(bool paused) override { seen->push_back(label + (paused ? ":pause" : ":resume")); }
    void onApplicationFocus(bool focused) override { seen->push_back(label + (focused ? ":focus" : ":blur")); }
};

}  // namespace

// The macro is used at global scope, so the unnamed namespace closes before it and opens again
// after it.
VELMORRA_REGISTER(SvcAppHooks) {}

namespace {

TEST_F(ServicesDevice, AppStateChangesReachComponentsThenSubscribersOnTheMainThread) {
    install();
    auto seen = std::make_shared<std::vector<std::string>>();
    auto& a = world->createObject("A").addComponent<SvcAppHooks>();
    a.seen = seen, a.label = "a";
    auto& off = world->createObject("Off").addComponent<SvcAppHooks>();
    off.seen = seen, off.label = "off";
    // A component on an inactive object gets no hooks: nothing starting with "off" may appear in
    // the final list.
    off.object().setActive(false);
    const auto mainThread = std::this_thread::get_id();
    bool offMain = false;
    const int id = services.device->subscribeAppState([&](svc::AppState s) {
        // Once true it stays true, so a single delivery on the wrong thread is enough to fail the
        // check at the end.
        offMain = offMain || std::this_thread::get_id() != mainThread;
        seen->push_back(std::string("sub:") + svc::appStateName(s));
    });
    const int gone = services.device->subscribeAppState([&](svc::AppState) { seen->push_back("unsubscribed"); });
    // Removed before any change is raised, so its entry must not appear.
    services.device->unsubscribeAppState(gone);
    step();

    std::thread platform([&] { services.device->notifyAppState(svc::AppState::Background); });
    // Joining first means that the notification has fully returned. The empty list then proves
    // that the change was queued, not that the other thread was slow.
    platform.join();
    EXPECT_TRUE(seen->empty()) << "raised off the main thread, delivered only in the frame loop";
    EXPECT_EQ(services.device->appState(), svc::AppState::Foreground);
    step();
    EXPECT_EQ(services.device->appState(), svc::AppState::Background);
    services.device->notifyAppState(svc::AppState::Background);  // no change: nothing to say
    step();
    services.device->notifyAppState(svc::AppState::Foreground);
    step();
    EXPECT_FALSE(offMain);
    // Going out, focus is lost before the pause; coming back, the resume comes before the focus.
    // Subscribers hear of both changes after the components.
    EXPECT_EQ(*seen, (std::vector<std::string>{"a:blur", "a:pause", "sub:background", "a:resume", "a:focus",
                                               "sub:foreground"}));
    // The callback refers to locals of this test, while the services belong to the fixture and
    // live longer, so it must be removed before the locals go.
    services.device->unsubscribeAppState(id);
}

}  // namespace
