#pragma once
// The front end's build settings, kept in config/frontend.json (the first one
// found among the world's asset roots, so a test folder can bring its own):
// the web address of the game's store page, which the share sheet sends, and
// the privacy policy's address, which the main menu opens.
//
//   {"format": "velmorra-frontend", "version": 1,
//    "storeWebAddress": "https://.../details?id=...",
//    "privacyPage": "https://.../privacy"}
//
// Both must be http or https addresses; anything else is refused when the
// file is read, so no setting can make the device open another kind of
// address or run anything.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace game {

struct FrontendSettings {
    std::string storeWebAddress;
    std::string privacyPage;

    // Unknown keys, wrong kinds and addresses that are not http(s) are errors naming `where`.
    static std::optional<FrontendSettings> fromText(const std::string& text, const std::string& where,
                                                    std::string& error);
    // config/frontend.json from the first asset root that has one. On any
    // problem the error is logged and both addresses stay empty, so nothing
    // is opened or shared that nobody configured.
    static FrontendSettings forWorld(engine::World& world);
};

// An http:// or https:// address with a host and no spaces or control characters.
bool isWebAddress(const std::string& address);

}  // namespace game
