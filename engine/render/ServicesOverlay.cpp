/*
 * Puts test ads and the consent form on top of the game. The list of elements is rebuilt from the
 * two services on each call, so drawing and hit testing use the same rectangles and no state is
 * kept here between them. The list runs from back to front: draw walks it forwards and press walks
 * it backwards, so the topmost element gets the tap. Coordinates have y pointing up, and an
 * element's action calls back into the service it came from.
 */
#include "engine/render/ServicesOverlay.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/UiRenderer.h"
#include "engine/services/AdScreen.h"
#include "engine/services/LocalConsentFacility.h"

namespace engine::render {

using services::AdScreen;
using services::LocalConsentFacility;
using services::PendingConsentForm;

std::vector<OverlayElement> ServicesOverlay::layout(glm::vec2 screen) const {
    std::vector<OverlayElement> out;
    // Sizes are designed for a short side of 720 and grow from there but never shrink: 1080 by
    // 1920 gives 1.5, while 480 by 800 stays at 1.
    const float unit = std::max(1.0f, std::min(screen.x, screen.y) / 720.0f);
    // Either service may be absent from the world, in which case its elements are left out.
    if (auto* ads = m_world.service<AdScreen>()) {
        for (const auto& ad : ads->visible()) {
            // The actions capture the id by value, not the ad, which is only a loop reference.
            // They also hold the plain service pointer, so an element must not outlive its
            // service.
            const int id = ad.id;
            OverlayElement creative;
            creative.kind = OverlayElement::Kind::AdCreative;
            creative.rect = services::isFullScreen(ad.format)
                                ? ScreenRect{{0, 0}, screen}
                                : ScreenRect{{ad.rect.x, ad.rect.y}, {ad.rect.x + ad.rect.width, ad.rect.y + ad.rect.height}};
            creative.title = ad.label.empty() ? "Test ad" : ad.label;
            creative.body = ad.network + " network, unit " + ad.unit;
            creative.press = [ads, id] { ads->click(id); };
            out.push_back(creative);
            // Pushed after its creative, so it is drawn over it and is found first by press;
            // otherwise every tap on it would count as a click on the ad.
            if (services::isFullScreen(ad.format)) {
                OverlayElement close;
                close.kind = OverlayElement::Kind::CloseButton;
                const float size = 56.0f * unit, margin = 16.0f * unit;
                close.rect = {{screen.x - margin - size, screen.y - margin - size}, {screen.x - margin, screen.y - margin}};
                close.title = "X";
                close.press = [ads, id] { ads->close(id); };
                out.push_back(close);
            }
        }
    }
    if (auto* consent = m_world.service<LocalConsentFacility>()) {
        if (auto form = consent->pendingForm()) {
            OverlayElement shade;
            // Has no action, yet covers the whole screen, so while a form is pending it swallows
            // taps meant for the ads or the game below.
            shade.kind = OverlayElement::Kind::Shade;
            shade.rect = {{0, 0}, screen};
            out.push_back(shade);
            // The form is capped at 94 percent of the screen on each axis: at a width of 600 it
            // becomes 564 wide instead of 620.
            const glm::vec2 size = glm::min(glm::vec2(620, 330) * unit, screen * 0.94f);
            const glm::vec2 min = (screen - size) * 0.5f;
            OverlayElement dialog;
            dialog.kind = OverlayElement::Kind::Dialog;
            dialog.rect = {min, min + size};
            const bool privacy = form->kind == PendingConsentForm::Kind::PrivacyOptions;
            dialog.title = privacy ? "Privacy options" : "Your privacy";
            dialog.body = privacy ? "Choose whether ads may be personalised for you. You can change this again later."
                                  : "We show ads to keep this game free. May we use data about your device to "
                                    "personalise them?";
            out.push_back(dialog);
            const glm::vec2 buttonSize(size.x * 0.4f, 64.0f * unit);
            // Two buttons of 40 percent leave 20 percent, split into three equal gaps. For a width
            // of 620 the buttons are 248 wide and the gaps about 41.3, so they span about 41 to
            // 289 and 331 to 579 from the left edge.
            const float gap = size.x * 0.2f / 3.0f;
            const float y = min.y + 24.0f * unit;
            OverlayElement decline;
            decline.kind = OverlayElement::Kind::DialogButton;
            decline.rect = {{min.x + gap, y}, {min.x + gap + buttonSize.x, y + buttonSize.y}};
            decline.title = "Decline";
            decline.press = [consent] { consent->answerPendingForm(false); };
            out.push_back(decline);
            // The copy brings the kind along, but also the declining action, so the rectangle,
            // title and action must all be replaced.
            OverlayElement accept = decline;
            accept.rect = {{min.x + 2 * gap + buttonSize.x, y}, {min.x + 2 * gap + 2 * buttonSize.x, y + buttonSize.y}};
            accept.title = "Consent";
            accept.press = [consent] { consent->answerPendingForm(true); };
            out.push_back(accept);
        }
    }
    return out;
}

// Returns true when the overlay took the tap, so the caller can keep it from whatever lies
// underneath.
bool ServicesOverlay::press(glm::vec2 point, glm::vec2 screen) {
    const auto elements = layout(screen);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->rect.contains(point)) continue;
        // An element without an action still ends the search. Returning straight after the action
        // also matters because it may change the services, leaving the rest of this list out of
        // date.
        if (it->press) it->press();
        return true;
    }
    return false;
}

void ServicesOverlay::draw(QuadBatch& batch, UiRenderer& ui, glm::vec2 screen) const {
    const float unit = std::max(1.0f, std::min(screen.x, screen.y) / 720.0f);
    const int titleSize = int(28 * unit), bodySize = int(18 * unit);
    for (const auto& e : layout(screen)) {
        const glm::vec2 min = e.rect.min, max = e.rect.max;
        switch (e.kind) {
            case OverlayElement::Kind::Shade:
                batch.rect(min, max, {0.02f, 0.03f, 0.06f, 0.55f});
                break;
            case OverlayElement::Kind::AdCreative: {
                // An element does not carry its ad's format, so full screen is judged from the
                // rectangle, which layout sets to exactly the screen for those formats.
                const bool fullScreen = e.rect.size().x >= screen.x && e.rect.size().y >= screen.y;
                batch.rect(min, max, fullScreen ? glm::vec4(0.13f, 0.15f, 0.22f, 1) : glm::vec4(0.98f, 0.85f, 0.3f, 1));
                // The second, smaller rectangle leaves a rim of the first showing as a border.
                const float b = 2.0f * unit;
                batch.rect(min + b, max - b, fullScreen ? glm::vec4(0.2f, 0.23f, 0.33f, 1) : glm::vec4(1, 0.95f, 0.7f, 1));
                const glm::vec4 ink = fullScreen ? glm::vec4(1) : glm::vec4(0.15f, 0.12f, 0.05f, 1);
                const float h = e.rect.size().y;
                // Tall ads get two labels that meet at 45 percent of the height: at 200 high, the
                // body takes 0 to 90 and the title 90 to 200. Lower banners have room for the
                // title alone, with text at 40 percent of the height up to a cap, so 40 high gives
                // size 16.
                if (fullScreen || h > 120) {
                    ui.drawLabel(batch, e.title, {min + glm::vec2(0, h * 0.45f), max}, titleSize, ink,
                                 TextAlignment::MiddleCenter);
                    ui.drawLabel(batch, e.body + "\nTap to visit the advertiser (test)",
                                 {min, max - glm::vec2(0, h * 0.55f)}, bodySize, ink * glm::vec4(1, 1, 1, 0.8f),
                                 TextAlignment::MiddleCenter);
                } else {
                    ui.drawLabel(batch, e.title, e.rect, int(std::min(h * 0.4f, 20.0f * unit)), ink,
                                 TextAlignment::MiddleCenter);
                }
                break;
            }
            case OverlayElement::Kind::CloseButton:
                batch.rect(min, max, {0.92f, 0.92f, 0.95f, 1});
                ui.drawLabel(batch, e.title, e.rect, int(e.rect.size().y * 0.6f), {0.1f, 0.1f, 0.15f, 1},
                             TextAlignment::MiddleCenter, nullptr, false);
                break;
            case OverlayElement::Kind::Dialog:
                batch.rect(min, max, {0.97f, 0.97f, 0.99f, 1});
                batch.rect({min.x, max.y - 6 * unit}, max, {0.27f, 0.45f, 0.85f, 1});
                ui.drawLabel(batch, e.title, {{min.x + 24 * unit, max.y - 80 * unit}, {max.x - 24 * unit, max.y - 16 * unit}},
                             titleSize, {0.1f, 0.12f, 0.2f, 1}, TextAlignment::MiddleLeft);
                // The text area begins 100 units above the bottom edge because layout puts the
                // buttons at 24 to 88, and ends 90 below the top to clear the title.
                ui.drawLabel(batch, e.body, {{min.x + 24 * unit, min.y + 100 * unit}, {max.x - 24 * unit, max.y - 90 * unit}},
                             bodySize, {0.2f, 0.22f, 0.3f, 1}, TextAlignment::UpperLeft);
                break;
            case OverlayElement::Kind::DialogButton: {
                // The highlighted button is recognised by its caption, so changing that text in
                // layout means changing it here too.
                const bool primary = e.title == "Consent";
                batch.rect(min, max, primary ? glm::vec4(0.27f, 0.45f, 0.85f, 1) : glm::vec4(0.85f, 0.87f, 0.92f, 1));
                ui.drawLabel(batch, e.title, e.rect, bodySize + int(4 * unit),
                             primary ? glm::vec4(1) : glm::vec4(0.15f, 0.17f, 0.25f, 1), TextAlignment::MiddleCenter,
                             nullptr, false);
                break;
            }
        }
    }
}

}  // namespace engine::render
