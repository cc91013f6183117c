/*
 * Finds the front end's JSON settings under the asset roots, checks them strictly and returns the
 * two web addresses. forWorld picks the file and limits its size, fromText parses it and rejects
 * the whole text at the first bad key, and isWebAddress judges each address. Failures come back as
 * an error text that forWorld logs, and callers then see empty strings, not an exception.
 */
#include "game/frontend/FrontendSettings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

namespace {
constexpr const char* kFormat = "velmorra-frontend";
constexpr int kVersion = 1;
constexpr std::size_t kMaxAddress = 2048;
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
}  // namespace

bool isWebAddress(const std::string& address) {
    if (address.size() > kMaxAddress) return false;
    std::size_t hostStart = 0;
    if (address.rfind("https://", 0) == 0) hostStart = 8;
    else if (address.rfind("http://", 0) == 0) hostStart = 7;
    else return false;
    if (hostStart >= address.size() || address[hostStart] == '/') return false;
    // The unsigned type matters: with a signed char, UTF-8 bytes from 0x80 up would be negative
    // and count as control characters.
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

std::optional<FrontendSettings> FrontendSettings::fromText(const std::string& text, const std::string& where,
                                                           std::string& error) {
    // With exceptions switched off, malformed text yields a discarded value, which the next test
    // turns into an ordinary error.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = where + ": not a JSON object";
        return std::nullopt;
    }
    FrontendSettings settings;
    for (const auto& [key, value] : json.items()) {
        const std::string pointer = where + ": /" + key;
        if (key == "format") {
            if (!value.is_string() || value.get<std::string>() != kFormat) {
                error = pointer + ": expected \"" + std::string(kFormat) + "\"";
                return std::nullopt;
            }
        } else if (key == "version") {
            if (!value.is_number_integer() || value.get<int>() != kVersion) {
                error = pointer + ": expected " + std::to_string(kVersion);
                return std::nullopt;
            }
        } else if (key == "storeWebAddress" || key == "privacyPage") {
            if (!value.is_string() || !isWebAddress(value.get<std::string>())) {
                error = pointer + ": expected an http or https address";
                return std::nullopt;
            }
            (key == "storeWebAddress" ? settings.storeWebAddress : settings.privacyPage) = value.get<std::string>();
        } else {
            error = pointer + ": unknown key";
            return std::nullopt;
        }
    }
    // The loop checks just the keys that are present, so an absent format needs its own test. An
    // absent address is accepted and stays empty.
    if (!json.contains("format")) {
        error = where + ": no \"format\"";
        return std::nullopt;
    }
    return settings;
}

FrontendSettings FrontendSettings::forWorld(engine::World& world) {
    for (const auto& root : world.assets().roots()) {
        const std::filesystem::path file = root / "config" / "frontend.json";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        const std::string where = file.string();
        // A failed size query also ends here, because file_size then returns the largest possible
        // value and sets ec.
        if (std::filesystem::file_size(file, ec) > kMaxFileBytes || ec) {
            engine::Log::error("frontend: " + where + " is larger than 64 KiB; no address is configured");
            return {};
        }
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        // The first file found decides the result: if it is invalid, later roots are not tried.
        if (auto settings = fromText(text.str(), where, error)) return *settings;
        engine::Log::error("frontend: " + error + "; no address is configured");
        return {};
    }
    engine::Log::warning("frontend: no config/frontend.json under the asset roots; no address is configured");
    return {};
}

}  // namespace game
