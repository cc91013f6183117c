/*
 * Opens the device's share sheet with a text and a subject. The text is settled once at creation;
 * a tap then starts a routine that waits, checks that there is something to share and a service to
 * share it with, and passes on the request. If either is missing, it logs a warning and ends.
 */
#include "game/frontend/Share.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/services/DeviceServices.h"
#include "game/frontend/FrontendSettings.h"

namespace game {

void Share::onCreate() {
    // Only an empty body is filled in, so text set in the scene wins over the configured address.
    if (body.empty()) body = FrontendSettings::forWorld(world()).storeWebAddress;
}

// Returns without waiting for the sheet; the routine carries on over the following frames.
void Share::andriosTxtsharing() { startRoutine(shareAfterTheFrame()); }

engine::Routine Share::shareAfterTheFrame() {
    // The sheet opens after the frame has been drawn twice, so the tap's own
    // frame (and the button's pressed look) is on the screen first.
    co_await engine::endOfFrame();
    co_await engine::endOfFrame();
    if (body.empty()) {
        engine::Log::warning("Share on \"" + object().path() + "\": nothing to share (no store address in config/frontend.json)");
        co_return;
    }
    auto* device = world().service<engine::services::DeviceServices>();
    if (!device) {
        engine::Log::warning("Share on \"" + object().path() + "\": no device services; the share sheet cannot open");
        co_return;
    }
    engine::services::ShareRequest request;
    request.action = "send";
    request.type = "text/plain";
    request.subject = subject;
    request.title = "Velmorra";
    request.text = body;
    request.chooserTitle = "Share Via";
    device->share(request);
}

}  // namespace game

using game::Share;
VELMORRA_REGISTER(Share) {
    type.field("subject", &Share::subject);
    type.field("body", &Share::body);
    type.method("andriosTxtsharing", &Share::andriosTxtsharing);
}
