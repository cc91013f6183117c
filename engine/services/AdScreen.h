#pragma once
// Every ad the local networks have made, with its state and its place on the
// screen. The window draws the visible ones as marked test creatives (with a
// close button on full-screen ads) and reports the user's close and click
// back through close() and click(); headless tests and the harness read the
// same records. A real network draws its own ads and needs none of this.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/AdTypes.h"

namespace engine::services {

enum class AdState {
    Created,       // a banner view that was never asked to load
    Loading,
    Loaded,
    FailedToLoad,
    Showing,       // a full-screen ad on the screen
    Closed,        // a full-screen ad that was shown and closed; it cannot show again
    FailedToShow,
    Destroyed,     // destroyed by the game, or released without being shown
};
const char* adStateName(AdState state);

struct AdRecord {
    int id = 0;
    std::string network;  // "main" or "second"
    AdFormat format = AdFormat::Banner;
    std::string unit;     // the unit id, or the second network's placement
    AdState state = AdState::Created;
    // Banners: the game asked to show it (true from creation until hide()).
    bool shown = true;
    // On the screen now: a loaded, shown, live banner, or a showing full-screen ad.
    bool visible = false;
    AdSize size;                               // banners; full-screen ads cover the screen
    AdPosition position = AdPosition::TopRight;  // banners
    ScreenRect rect;                           // where it is drawn, in pixels
    bool personalised = false;                 // the consent allowed personalised ads when it loaded
    bool testMode = true;                      // the local networks only serve test creatives
    bool rewardEarned = false;                 // rewarded formats, this showing
    double shownAt = -1;                       // unscaled time of the last show, -1 if never shown
    int timesShown = 0;
    std::string label;                         // the text the test creative carries
};

class AdScreen {
public:
    explicit AdScreen(int width = 1280, int height = 720, float density = 1.0f);

    int screenWidth() const { return m_width; }
    int screenHeight() const { return m_height; }
    float density() const { return m_density; }
    // The window reports its size; every banner's rectangle follows.
    void setScreenSize(int width, int height);

    std::vector<AdRecord> records() const { return m_records; }
    std::vector<AdRecord> visible() const;
    const AdRecord* find(int id) const;
    // The newest ad of a format (of any format when none is given).
    const AdRecord* latest(std::optional<AdFormat> format = std::nullopt) const;
    std::vector<AdRecord> ofFormat(AdFormat format) const;
    // The full-screen ad showing now, of either network.
    const AdRecord* showingFullScreen() const;

    // The user closed or clicked the ad (the window's close button, the harness). False if it was not on the screen.
    bool close(int id);
    bool click(int id);
    // Closes whatever full-screen ad is showing; false when none is.
    bool closeShowing();

    // --- For the networks --------------------------------------------------
    struct Actions {
        std::function<void()> close;
        std::function<void()> click;
    };
    int add(AdRecord record, Actions actions);
    AdRecord* edit(int id);
    // Recomputes `visible` and `rect` after the network changed a record.
    void refresh(int id);

private:
    ScreenRect rectFor(const AdRecord& record) const;
    std::vector<AdRecord> m_records;
    std::vector<Actions> m_actions;  // parallel to m_records
    int m_width, m_height;
    float m_density;
    int m_nextId = 1;
};

}  // namespace engine::services
