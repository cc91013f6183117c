/*
 * Turns the ads JSON into an AdsSettings value or a single error message. forWorld finds the file
 * through fileFor, load reads and parses it, and fromJson copies the values out with one
 * ObjectReader per JSON object. The readers share one error string that doubles as a stop flag:
 * once it holds a message, later reads leave their targets alone and the closing finish fails. Two
 * free functions check a package identifier and percent-encode a query value.
 */
#include "game/ads/AdsSettings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kFormat = "velmorra-ads";
constexpr int kVersion = 1;

std::string kindOf(const json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    return "an object";
}

// Reads one object's keys into fields, refusing keys it does not know.
class ObjectReader {
public:
    // The object, where and error are held by reference, so they must outlive the reader; only the
    // pointer prefix is copied.
    ObjectReader(const json& object, std::string pointer, const std::string& where, std::string& error)
        : m_object(object), m_pointer(std::move(pointer)), m_where(where), m_error(error) {}

    bool isObject() {
        if (m_object.is_object()) return true;
        return fail(m_pointer.empty() ? "/" : m_pointer, "expected an object, found " + kindOf(m_object));
    }
    // The key is recorded as known before anything can return, so finish accepts it whatever
    // happens here. A missing key leaves out at its default; only a present value of another kind
    // is an error.
    void text(const char* key, std::string& out) {
        m_known.emplace(key, true);
        auto it = m_object.find(key);
        if (it == m_object.end() || !ok()) return;
        if (!it->is_string()) fail(m_pointer + "/" + key, "expected a string, found " + kindOf(*it));
        else out = it->get<std::string>();
    }
    void flag(const char* key, bool& out) {
        m_known.emplace(key, true);
        auto it = m_object.find(key);
        if (it == m_object.end() || !ok()) return;
        if (!it->is_boolean()) fail(m_pointer + "/" + key, "expected true or false, found " + kindOf(*it));
        else out = it->get<bool>();
    }
    // Hands back the nested value unchecked, or null when the key is absent. The caller opens its
    // own reader on it, and that reader reports a value that is not an object.
    const json* child(const char* key) {
        m_known.emplace(key, true);
        auto it = m_object.find(key);
        return it == m_object.end() ? nullptr : &*it;
    }
    // A missing key passes; a present one must equal value. Numbers compare by value, so 1.0 is
    // accepted where 1 is expected.
    void expect(const char* key, const json& value) {
        m_known.emplace(key, true);
        auto it = m_object.find(key);
        if (it == m_object.end() || !ok()) return;
        if (*it != value) fail(m_pointer + "/" + key, "expected " + value.dump() + ", found " + engine::quoteJson(*it));
    }
    // Call this after the reads: a key that no earlier call named counts as unknown, so calling it
    // sooner would refuse valid keys.
    bool finish() {
        if (!ok()) return false;
        for (auto it = m_object.begin(); it != m_object.end(); ++it)
            if (!m_known.count(it.key())) return fail(m_pointer + "/" + it.key(), "unknown key");
        return true;
    }
    bool ok() const { return m_error.empty(); }

private:
    // Keeps the first message, so a later failure cannot hide the one that came before it. Returns
    // false so callers can return its result directly.
    bool fail(const std::string& pointer, const std::string& what) {
        if (m_error.empty()) m_error = m_where + ": " + pointer + ": " + what;
        return false;
    }
    const json& m_object;
    std::string m_pointer;
    const std::string& m_where;
    std::string& m_error;
    std::map<std::string, bool> m_known;
};

}  // namespace

std::optional<AdsSettings> AdsSettings::fromJson(const json& doc, const std::string& where, std::string& error) {
    // ok() means an empty error string, so a message left from an earlier call would make every
    // read below do nothing.
    error.clear();
    AdsSettings s;
    ObjectReader top(doc, "", where, error);
    if (!top.isObject()) return std::nullopt;
    top.expect("format", kFormat);
    top.expect("version", kVersion);
    top.flag("testMode", s.testMode);
    top.text("packageId", s.packageId);
    top.text("publisher", s.publisher);
    // The nested reader writes to the same error string, so its results need no check here: a
    // failure inside it makes top.finish() return false further down. The same holds for the
    // second network.
    if (const json* main = top.child("mainNetwork"); main && top.ok()) {
        ObjectReader r(*main, "/mainNetwork", where, error);
        if (r.isObject()) {
            r.text("smallBanner", s.smallBannerId);
            r.text("largeBanner", s.largeBannerId);
            r.text("loadingBanner", s.loadingBannerId);
            r.text("interstitialLow", s.interstitialLowId);
            r.text("interstitialHigh", s.interstitialHighId);
            r.text("rewarded", s.rewardedId);
            r.text("rewardedInterstitial", s.rewardedInterstitialId);
            r.text("appOpen", s.appOpenId);
            r.finish();
        }
    }
    if (const json* second = top.child("secondNetwork"); second && top.ok()) {
        ObjectReader r(*second, "/secondNetwork", where, error);
        if (r.isObject()) {
            r.text("gameId", s.secondNetworkId);
            r.text("videoPlacement", s.secondNetworkVideoPlacement);
            r.finish();
        }
    }
    if (!top.finish()) return std::nullopt;
    // An empty identifier is allowed and means none was configured; only a given one must have the
    // right form.
    if (!s.packageId.empty() && !isValidPackageId(s.packageId)) {
        error = where + ": /packageId: expected dot-separated names of letters, digits and underscores, found \"" +
                s.packageId + "\"";
        return std::nullopt;
    }
    return s;
}

std::optional<AdsSettings> AdsSettings::load(const fs::path& file, std::string& error) {
    std::string text, problem;
    if (engine::readTextFile(file, text, problem) != engine::FileRead::Ok) {
        error = file.string() + ": cannot be read" + (problem.empty() ? "" : ": " + problem);
        return std::nullopt;
    }
    const auto doc = engine::parseJson(text, problem);
    if (!doc) {
        error = file.string() + ": not valid JSON at " + problem;
        return std::nullopt;
    }
    // Errors in the content name just the file, as in "ads.json: /packageId: ...", while the read
    // and parse errors above carry the whole path.
    return fromJson(*doc, file.filename().string(), error);
}

std::optional<fs::path> AdsSettings::fileFor(engine::World& world) {
    for (const auto& root : world.assets().roots()) {
        const fs::path candidate = root / "config" / "ads.json";
        std::error_code ec;
        // The error_code overload reports a missing or unreadable folder as false instead of
        // throwing, so the search goes on to the next root.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

AdsSettings AdsSettings::forWorld(engine::World& world) {
    const auto file = fileFor(world);
    if (!file) {
        engine::Log::error("ads: no config/ads.json under the asset roots; no ad unit is configured");
        return {};
    }
    std::string error;
    // A file that was found but fails to load ends in the defaults; later roots are not tried in
    // its place.
    if (auto loaded = load(*file, error)) return *loaded;
    engine::Log::error("ads: " + error + "; no ad unit is configured");
    return {};
}

// Walks the names between dots. For "com.example", the first name spans 0 to 3 and the second 4 to
// 11; i then becomes 12, past the size, and two names pass.
bool isValidPackageId(const std::string& id) {
    int names = 0;
    std::size_t i = 0;
    // The bound includes id.size() so that a trailing dot gets one more pass, finds an empty name
    // and is refused. An empty string fails the same way.
    while (i <= id.size()) {
        const std::size_t end = std::min(id.find('.', i), id.size());
        if (end == i || !std::isalpha(static_cast<unsigned char>(id[i]))) return false;
        for (std::size_t k = i; k < end; ++k) {
            const unsigned char c = static_cast<unsigned char>(id[k]);
            if (!std::isalnum(c) && c != '_') return false;
        }
        ++names;
        i = end + 1;
    }
    return names >= 2;
}

// Works byte by byte: '&' is 0x26, so its halves 2 and 6 give "%26", and "A&B" becomes "A%26B".
// The unsigned type keeps both halves within 0 to 15 for bytes above 127.
std::string encodeQueryValue(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace game
