/*
 * Keeps the list of ads and works out where each one sits and whether it is on the screen. A
 * network adds a record with its close and click actions, changes it through edit() and then calls
 * refresh(), because `visible` and `rect` are derived and go stale otherwise. User input comes in
 * through close() and click(), which run the stored action and leave the record's state to it.
 * Records are appended and never removed, so the two parallel vectors keep matching indexes.
 */
#include "engine/services/AdScreen.h"

#include <algorithm>

namespace engine::services {

const char* adFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewarded-interstitial";
        case AdFormat::AppOpen: return "app-open";
        case AdFormat::PlacementVideo: return "video";
    }
    return "?";
}

// Compares against adFormatName(), so the spellings live in one place. A new format has to join
// this list as well as that switch, or its name will not be found. The match is exact and
// case-sensitive.
std::optional<AdFormat> adFormatFromName(std::string_view name) {
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                       AdFormat::AppOpen, AdFormat::PlacementVideo})
        if (name == adFormatName(f)) return f;
    return std::nullopt;
}

bool isFullScreen(AdFormat format) { return format != AdFormat::Banner; }

const char* adPositionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top: return "top";
        case AdPosition::Bottom: return "bottom";
        case AdPosition::TopLeft: return "top-left";
        case AdPosition::TopRight: return "top-right";
        case AdPosition::BottomLeft: return "bottom-left";
        case AdPosition::BottomRight: return "bottom-right";
        case AdPosition::Center: return "center";
    }
    return "?";
}

const char* adStateName(AdState state) {
    switch (state) {
        case AdState::Created: return "created";
        case AdState::Loading: return "loading";
        case AdState::Loaded: return "loaded";
        case AdState::FailedToLoad: return "failed-to-load";
        case AdState::Showing: return "showing";
        case AdState::Closed: return "closed";
        case AdState::FailedToShow: return "failed-to-show";
        case AdState::Destroyed: return "destroyed";
    }
    return "?";
}

// Sizes below 1 become 1, and a density of zero or less becomes 1.
AdScreen::AdScreen(int width, int height, float density)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_density(density > 0 ? density : 1.0f) {}

void AdScreen::setScreenSize(int width, int height) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    // Only the rectangles depend on the screen size, so `visible` is left alone.
    for (auto& r : m_records) r.rect = rectFor(r);
}

ScreenRect AdScreen::rectFor(const AdRecord& r) const {
    const float W = static_cast<float>(m_width), H = static_cast<float>(m_height);
    if (isFullScreen(r.format)) return {0, 0, W, H};
    const float w = static_cast<float>(r.size.width) * m_density, h = static_cast<float>(r.size.height) * m_density;
    // Starts centred on both axes, and each case overrides only the axes it anchors. On a 1280x720
    // screen at density 2, a 320x50 banner measures 640x100; Top keeps x = 320 and sets y = 620,
    // since y grows upwards.
    float x = (W - w) / 2, y = (H - h) / 2;
    switch (r.position) {
        case AdPosition::Top: y = H - h; break;
        case AdPosition::Bottom: y = 0; break;
        case AdPosition::TopLeft: x = 0, y = H - h; break;
        case AdPosition::TopRight: x = W - w, y = H - h; break;
        case AdPosition::BottomLeft: x = 0, y = 0; break;
        case AdPosition::BottomRight: x = W - w, y = 0; break;
        case AdPosition::Center: break;
    }
    return {x, y, w, h};
}

std::vector<AdRecord> AdScreen::visible() const {
    std::vector<AdRecord> out;
    for (const auto& r : m_records)
        if (r.visible) out.push_back(r);
    return out;
}

const AdRecord* AdScreen::find(int id) const {
    for (const auto& r : m_records)
        if (r.id == id) return &r;
    return nullptr;
}

// The pointer goes into the vector, so a later add() may leave it dangling; keep the id rather
// than the pointer.
AdRecord* AdScreen::edit(int id) { return const_cast<AdRecord*>(find(id)); }

const AdRecord* AdScreen::latest(std::optional<AdFormat> format) const {
    // add() appends, so walking backwards meets the newest record first.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
        if (!format || it->format == *format) return &*it;
    return nullptr;
}

std::vector<AdRecord> AdScreen::ofFormat(AdFormat format) const {
    std::vector<AdRecord> out;
    for (const auto& r : m_records)
        if (r.format == format) out.push_back(r);
    return out;
}

const AdRecord* AdScreen::showingFullScreen() const {
    for (const auto& r : m_records)
        if (isFullScreen(r.format) && r.state == AdState::Showing) return &r;
    return nullptr;
}

bool AdScreen::close(int id) {
    const AdRecord* r = find(id);
    // Banners are refused here, though click() accepts them.
    if (!r || !r->visible || !isFullScreen(r->format)) return false;
    // Copied: the action may add records (a reload), which moves the vectors.
    auto action = m_actions[static_cast<std::size_t>(r - m_records.data())].close;
    if (action) action();
    // True means the ad was on the screen, even if it had no action to run.
    return true;
}

bool AdScreen::click(int id) {
    const AdRecord* r = find(id);
    if (!r || !r->visible) return false;
    auto action = m_actions[static_cast<std::size_t>(r - m_records.data())].click;
    if (action) action();
    return true;
}

bool AdScreen::closeShowing() {
    const AdRecord* r = showingFullScreen();
    // close() checks `visible` while the search checks the state, so an ad set to Showing without
    // a refresh() is found but not closed.
    return r && close(r->id);
}

int AdScreen::add(AdRecord record, Actions actions) {
    // Replaces whatever id the caller filled in; ids start at 1 and are not reused.
    record.id = m_nextId++;
    record.rect = rectFor(record);
    m_records.push_back(std::move(record));
    // Has to be pushed together with the record, since close() and click() find the actions by the
    // record's index.
    m_actions.push_back(std::move(actions));
    refresh(m_records.back().id);
    return m_records.back().id;
}

void AdScreen::refresh(int id) {
    AdRecord* r = edit(id);
    if (!r) return;
    r->rect = rectFor(*r);
    // A full-screen ad ignores `shown`. A banner needs both: hidden while Loaded it stays
    // invisible, and shown while still Loading it does too.
    r->visible = isFullScreen(r->format) ? r->state == AdState::Showing : r->shown && r->state == AdState::Loaded;
}

}  // namespace engine::services
