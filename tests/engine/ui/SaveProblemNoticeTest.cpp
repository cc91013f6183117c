// The one thing a player sees when progress stops reaching the disk.

#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/SaveProblemNotice.h"
#include "engine/ui/Text.h"

namespace fs = std::filesystem;
using engine::Object;
using engine::SaveProblemNotice;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct NoticeWorld {
    fs::path data = fs::temp_directory_path() / ("velmorra-notice-" + std::to_string(::getpid()));
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;

    NoticeWorld() {
        fs::remove_all(data);
        fs::create_directories(data);
        world.setSettings(std::make_unique<engine::SettingsStore>(data / "settings.json"));
    }
    ~NoticeWorld() { fs::remove_all(data); }

    // A panel holding a label, hidden, and a notice that shows it.
    SaveProblemNotice& notice(const std::string& name) {
        Object& panel = world.createObject(name + " Panel");
        panel.addComponent<engine::Text>();
        panel.setActive(false);
        auto& n = world.createObject(name).addComponent<SaveProblemNotice>();
        n.Panel = &panel;
        n.Label = panel.getComponent<engine::Text>();
        n.Seconds = 2.0f;
        return n;
    }
    // Turns the data folder into a file, so no save can succeed (even for root), and tries one.
    void failASave() {
        fs::remove_all(data);
        std::ofstream(data) << "not a folder";
        world.settings().setInt("Level", world.settings().getInt("Level") + 1);
        EXPECT_FALSE(world.settings().flush());
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) world.step(kFrame);
    }
};

TEST(SaveProblemNotice, ShowsOnceWhenASaveFailsForItsSecondsAndNeverAgain) {
    NoticeWorld w;
    SaveProblemNotice& first = w.notice("Notice");
    Object* panel = first.Panel.get();
    w.run(0.5);
    EXPECT_FALSE(panel->activeSelf()) << "saves work: nothing to tell";

    w.failASave();
    w.world.step(kFrame);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(first.Label->text(), SaveProblemNotice::kMessage);
    w.run(1.9);
    EXPECT_TRUE(panel->activeSelf());
    w.run(0.2);
    EXPECT_FALSE(panel->activeSelf()) << "gone after its seconds";

    // More failures, and another notice (as in the next scene): the player has been told.
    SaveProblemNotice& second = w.notice("Later");
    w.failASave();
    w.run(1.0);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(second.Panel->activeSelf());
    EXPECT_TRUE(w.log->containsText("Could not save settings")) << "the log still says so every time";
}

TEST(SaveProblemNotice, ANoticeWithoutAPanelLeavesItForOneThatCanShowIt) {
    NoticeWorld w;
    w.world.createObject("Bare").addComponent<SaveProblemNotice>();
    w.failASave();
    w.run(0.5);
    SaveProblemNotice& shown = w.notice("Notice");
    w.world.step(kFrame);
    w.world.step(kFrame);
    EXPECT_TRUE(shown.Panel->activeSelf());
}

}  // namespace
