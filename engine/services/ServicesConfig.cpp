/*
 * Turns JSON text into a ServicesConfig, all or nothing. load() reads the file and hands its text
 * to parse(), which hands the parsed document to fromJson(). There one Reader walks the document
 * section by section, copying each value that passes its check over the default already in the
 * config, and keeps the first problem it meets. After a problem the half-filled config is dropped
 * and the caller gets nullopt and an error text. The lookups at the top work on a finished config
 * and answer with a default or an empty string when a key was left out.
 */
#include "engine/services/ServicesConfig.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonInput.h"

namespace engine::services {

using nlohmann::json;

// These are the same three spellings fromJson() accepts for consent.region, so a printed region
// can be pasted back into the configuration. Change both together.
const char* consentRegionName(ConsentRegion region) {
    switch (region) {
        case ConsentRegion::Required: return "required";
        case ConsentRegion::NotRequired: return "not-required";
        case ConsentRegion::Undetermined: return "undetermined";
    }
    // Reached only by a value that is none of the three enumerators, such as one cast from an
    // integer.
    return "?";
}

// The placement video belongs to the second network, so it is answered before the main network's
// map is searched. The reference points into this config or at the shared fallback: don't keep it
// past the config's life or across an assignment to it.
const FormatBehaviour& ServicesConfig::behaviour(AdFormat format) const {
    // Static because a reference to it is returned. It holds the header's defaults: fill always,
    // 0.5 s latency, no failures.
    static const FormatBehaviour fallback;
    if (format == AdFormat::PlacementVideo) return secondNetwork.video;
    auto it = mainNetwork.formats.find(format);
    return it == mainNetwork.formats.end() ? fallback : it->second;
}

// An empty result means no unit is configured. fromJson() refuses empty unit ids, so for a parsed
// config the two cases cannot be confused.
std::string ServicesConfig::testUnit(AdFormat format) const {
    auto it = mainNetwork.testUnits.find(format);
    return it == mainNetwork.testUnits.end() ? std::string() : it->second;
}

// A missing key and a key set to "" give the same answer here; look in `app` directly where the
// difference matters.
std::string ServicesConfig::appSetting(const std::string& key) const {
    auto it = app.find(key);
    return it == app.end() ? std::string() : it->second;
}

namespace {

std::string shortDump(const json& value) { return quoteJson(value); }

// Reads one document, remembering the first problem with its JSON pointer.
class Reader {
public:
    explicit Reader(std::string where) : m_where(std::move(where)) {}
    // The error text doubles as the failure flag. fail() stores at least its separators, so a
    // recorded problem is never empty.
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    // The first problem wins and later calls change nothing, so callers may go on after a failure
    // without hiding its cause. With the source "s.json", a width of 0 reads "s.json:
    // /screen/width: expected a whole number from 1 to 16384, found ...". The document root has an
    // empty pointer and is shown as "/".
    void fail(const std::string& pointer, const std::string& message) {
        if (m_error.empty()) m_error = m_where + ": " + (pointer.empty() ? "/" : pointer) + ": " + message;
    }
    void expected(const std::string& pointer, const std::string& what, const json& found) {
        fail(pointer, "expected " + what + ", found " + shortDump(found));
    }

    // Checks that `value` is an object holding only the given keys; calls `each` per present key.
    template <class Each>
    void object(const json& value, const std::string& pointer, std::initializer_list<const char*> keys, Each each) {
        // After an earlier failure nothing more is read, which lets nested calls unwind without
        // checks of their own.
        if (!ok()) return;
        if (!value.is_object()) return expected(pointer, "an object", value);
        // All keys are checked before the first callback, so an object with an unknown key has
        // none of its values copied.
        for (auto it = value.begin(); it != value.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) {
                std::string list;
                for (const char* k : keys) list += std::string(list.empty() ? "" : ", ") + k;
                return fail(pointer + "/" + it.key(), "unknown key (known here: " + list + ")");
            }
        }
        // Callbacks run in the order of `keys`, not of the document, and an absent key is simply
        // skipped. That is how defaults survive, and why a required key needs a check by the
        // caller.
        for (const char* k : keys) {
            // Asked again on each round because the previous callback may have failed.
            if (!ok()) return;
            if (auto it = value.find(k); it != value.end()) each(std::string(k), *it, pointer + "/" + k);
        }
    }

    // Both bounds are inclusive and whole numbers are accepted too. The type test must come first,
    // since get<double>() throws on a string, and isfinite() is needed because NaN compares false
    // with both bounds. `out` keeps its old value on failure.
    void number(const json& v, const std::string& p, double& out, double min, double max) {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min || v.get<double>() > max) {
            std::ostringstream what;
            what << "a number from " << min << " to " << max;
            return expected(p, what.str(), v);
        }
        out = v.get<double>();
    }
    // A number written as 3.0 is refused, because the library stores it as floating point. The
    // range is tested as long long, so 3000000000 is seen as too large before the cast to int
    // could change it.
    void integer(const json& v, const std::string& p, int& out, int min, int max) {
        if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max) {
            std::ostringstream what;
            what << "a whole number from " << min << " to " << max;
            return expected(p, what.str(), v);
        }
        out = static_cast<int>(v.get<long long>());
    }
    // Strict: 0, 1 and "true" are refused.
    void boolean(const json& v, const std::string& p, bool& out) {
        if (!v.is_boolean()) return expected(p, "true or false", v);
        out = v.get<bool>();
    }
    // An empty string passes; a caller that needs content tests for it afterwards.
    void text(const json& v, const std::string& p, std::string& out) {
        if (!v.is_string()) return expected(p, "a string", v);
        out = v.get<std::string>();
    }
    template <class E>
    void choice(const json& v, const std::string& p, E& out, const std::vector<std::pair<const char*, E>>& names) {
        // The match is exact, including case. A value that is not a string skips the search and
        // gets the same error, listing the accepted names, as an unknown name.
        if (v.is_string())
            for (auto& [name, value] : names)
                if (v.get<std::string>() == name) {
                    out = value;
                    return;
                }
        std::string list;
        for (auto& [name, value] : names) list += std::string(list.empty() ? "" : ", ") + "\"" + name + "\"";
        expected(p, "one of " + list, v);
    }

private:
    std::string m_where;
    std::string m_error;
};

// Accepts a word or an object with a ratio. Each accepted form assigns the whole policy, so
// nothing of the previous one remains.
void readFill(Reader& r, const json& v, const std::string& p, FillPolicy& fill) {
    if (v.is_string()) {
        if (v == "always") fill = {FillPolicy::Kind::Always, 1.0, 0};
        else if (v == "never") fill = {FillPolicy::Kind::Never, 0.0, 0};
        else r.expected(p, "\"always\", \"never\" or {\"ratio\": R, \"seed\": N}", v);
        return;
    }
    if (!v.is_object()) return r.expected(p, "\"always\", \"never\" or {\"ratio\": R, \"seed\": N}", v);
    // The kind is settled before the members are read. Ratio is then overwritten, being required,
    // while a missing seed stays 0.
    fill = {FillPolicy::Kind::Ratio, 1.0, 0};
    // object() lets keys be absent, so {"seed": 7} has to be caught here. Otherwise it would pass
    // as a ratio of 1.
    if (!v.contains("ratio")) return r.fail(p, "a fill ratio needs \"ratio\" (0 to 1)");
    r.object(v, p, {"ratio", "seed"}, [&](const std::string& key, const json& value, const std::string& ptr) {
        if (key == "ratio") r.number(value, ptr, fill.ratio, 0.0, 1.0);
        else {
            int seed = 0;
            // Read through an int, so the seed's upper limit is the largest 32-bit signed value,
            // and the cast to unsigned below never meets a negative number.
            r.integer(value, ptr, seed, 0, 2147483647);
            fill.seed = static_cast<std::uint32_t>(seed);
        }
    });
}

// Changes only the keys present, so {"latency": 2} keeps the other values `b` came with. With
// `canFailShow` false, "failShow" and "videoSeconds" are reported as unknown keys.
void readBehaviour(Reader& r, const json& v, const std::string& p, FormatBehaviour& b, bool canFailShow) {
    // The lists are named variables because the arrays behind them live only as long as they do;
    // the conditional below copies just a view of one.
    std::initializer_list<const char*> withShow = {"fill", "latency", "failLoad", "failShow", "videoSeconds"};
    std::initializer_list<const char*> loadOnly = {"fill", "latency", "failLoad"};
    r.object(v, p, canFailShow ? withShow : loadOnly, [&](const std::string& key, const json& value, const std::string& ptr) {
        // The last branch takes videoSeconds without naming it. A key added to the lists therefore
        // needs its own branch, or its value would land there.
        if (key == "fill") readFill(r, value, ptr, b.fill);
        else if (key == "latency") r.number(value, ptr, b.latency, 0.0, 600.0);
        else if (key == "failLoad") r.boolean(value, ptr, b.failLoad);
        else if (key == "failShow") r.boolean(value, ptr, b.failShow);
        else r.number(value, ptr, b.videoSeconds, 0.0, 600.0);
    });
}

// Maps the names used under testUnits and formats to their enumerators. fromJson() repeats the
// names in its key list, and the two must stay in step.
const std::vector<std::pair<const char*, AdFormat>>& mainFormats() {
    static const std::vector<std::pair<const char*, AdFormat>> formats = {
        {"banner", AdFormat::Banner},
        {"interstitial", AdFormat::Interstitial},
        {"rewarded", AdFormat::Rewarded},
        {"rewardedInterstitial", AdFormat::RewardedInterstitial},
        {"appOpen", AdFormat::AppOpen}};
    return formats;
}

}  // namespace

// `error` is written only on failure. A section left out keeps its defaults, and so an empty
// object is a valid configuration.
std::optional<ServicesConfig> ServicesConfig::fromJson(const json& doc, const std::string& where, std::string& error) {
    ServicesConfig c;
    Reader r(where);
    r.object(doc, "",
             {"format", "version", "headless", "screen", "mainNetwork", "consent", "secondNetwork", "analytics",
              "device", "app"},
             [&](const std::string& key, const json& v, const std::string& p) {
                 // Format and version are compared only when present; a document without them is
                 // accepted.
                 if (key == "format") {
                     if (v != "velmorra-services") r.expected(p, "\"velmorra-services\"", v);
                 } else if (key == "version") {
                     if (v != 1) r.expected(p, "1", v);
                 } else if (key == "headless") {
                     r.object(v, p, {"closeAdsAfterSeconds", "answerConsentAfterSeconds"},
                              [&](const std::string& k, const json& x, const std::string& q) {
                                  // object() admits just these two keys, so anything but the first
                                  // is the second. The other sections end their chains with the
                                  // same reasoning.
                                  r.number(x, q,
                                           k == "closeAdsAfterSeconds" ? c.headless.closeAdsAfterSeconds
                                                                       : c.headless.answerConsentAfterSeconds,
                                           0.0, 3600.0);
                              });
                 } else if (key == "screen") {
                     r.object(v, p, {"width", "height", "density"},
                              [&](const std::string& k, const json& x, const std::string& q) {
                                  if (k == "width") r.integer(x, q, c.screen.width, 1, 16384);
                                  else if (k == "height") r.integer(x, q, c.screen.height, 1, 16384);
                                  else {
                                      // number() writes a double and the field is a float, hence
                                      // the detour. If the check fails, `d` still holds the old
                                      // density.
                                      double d = c.screen.density;
                                      r.number(x, q, d, 0.1, 8.0);
                                      c.screen.density = static_cast<float>(d);
                                  }
                              });
                 } else if (key == "mainNetwork") {
                     r.object(v, p, {"initLatency", "testUnits", "formats", "reward"},
                              [&](const std::string& k, const json& x, const std::string& q) {
                                  if (k == "initLatency") r.number(x, q, c.mainNetwork.initLatency, 0.0, 600.0);
                                  else if (k == "testUnits" || k == "formats") {
                                      // Both maps have the same keys, so one walk serves them and
                                      // `k` tells which map is being filled.
                                      r.object(x, q, {"banner", "interstitial", "rewarded", "rewardedInterstitial", "appOpen"},
                                               [&](const std::string& fk, const json& fv, const std::string& fq) {
                                                   // A starting value only: each key admitted above has
                                                   // an entry in mainFormats(). A name missing there
                                                   // would be stored as the banner.
                                                   AdFormat format = AdFormat::Banner;
                                                   for (auto& [n, f] : mainFormats())
                                                       if (fk == n) format = f;
                                                   if (k == "testUnits") {
                                                       // operator[] creates the entry even when the value
                                                       // turns out wrong, which is harmless because a
                                                       // failure discards the whole config.
                                                       r.text(fv, fq, c.mainNetwork.testUnits[format]);
                                                       if (r.ok() && c.mainNetwork.testUnits[format].empty())
                                                           r.fail(fq, "a test unit id cannot be empty");
                                                   } else {
                                                       // A new entry starts from FormatBehaviour's
                                                       // defaults. Banners pass false and so cannot be
                                                       // given a show failure or a video length.
                                                       readBehaviour(r, fv, fq, c.mainNetwork.formats[format],
                                                                     format != AdFormat::Banner);
                                                   }
                                               });
                                  } else {
                                      r.object(x, q, {"type", "amount"},
                                               [&](const std::string& rk, const json& rv, const std::string& rq) {
                                                   if (rk == "type") r.text(rv, rq, c.mainNetwork.reward.type);
                                                   else r.number(rv, rq, c.mainNetwork.reward.amount, 0.0, 1e9);
                                               });
                                  }
                              });
                 } else if (key == "consent") {
                     r.object(v, p,
                              {"region", "latency", "updateFails", "formFails", "privacyFormFails", "userConsents"},
                              [&](const std::string& k, const json& x, const std::string& q) {
                                  if (k == "region")
                                      r.choice<ConsentRegion>(x, q, c.consent.region,
                                                              {{"required", ConsentRegion::Required},
                                                               {"not-required", ConsentRegion::NotRequired},
                                                               {"undetermined", ConsentRegion::Undetermined}});
                                  else if (k == "latency") r.number(x, q, c.consent.latency, 0.0, 600.0);
                                  else if (k == "updateFails") r.boolean(x, q, c.consent.updateFails);
                                  else if (k == "formFails") r.boolean(x, q, c.consent.formFails);
                                  else if (k == "privacyFormFails") r.boolean(x, q, c.consent.privacyFormFails);
                                  else r.boolean(x, q, c.consent.userConsents);
                              });
                 } else if (key == "secondNetwork") {
                     r.object(v, p, {"gameId", "videoPlacement", "supported", "initLatency", "initFails", "video"},
                              [&](const std::string& k, const json& x, const std::string& q) {
                                  // The video behaviour nested here is what behaviour() returns
                                  // for AdFormat::PlacementVideo.
                                  auto& s = c.secondNetwork;
                                  if (k == "gameId") r.text(x, q, s.gameId);
                                  else if (k == "videoPlacement") r.text(x, q, s.videoPlacement);
                                  else if (k == "supported") r.boolean(x, q, s.supported);
                                  else if (k == "initLatency") r.number(x, q, s.initLatency, 0.0, 600.0);
                                  else if (k == "initFails") r.boolean(x, q, s.initFails);
                                  else readBehaviour(r, x, q, s.video, true);
                              });
                 } else if (key == "analytics") {
                     r.object(v, p, {"dependencyStatus"}, [&](const std::string&, const json& x, const std::string& q) {
                         // The accepted words come from dependencyStatusName(), so names are not
                         // spelled a second time here. A status left out of this list cannot be
                         // configured.
                         std::vector<std::pair<const char*, DependencyStatus>> names;
                         for (auto s : {DependencyStatus::Available, DependencyStatus::UnavailableDisabled,
                                        DependencyStatus::UnavailableInvalid, DependencyStatus::UnavailableMissing,
                                        DependencyStatus::UnavailablePermission, DependencyStatus::UnavailableUpdating,
                                        DependencyStatus::UnavailableUpdateRequired, DependencyStatus::UnavailableOther})
                             names.emplace_back(dependencyStatusName(s), s);
                         r.choice(x, q, c.analytics.dependencyStatus, names);
                     });
                 } else if (key == "device") {
                     r.object(v, p, {"reachability", "storeWebBase", "openAddressesWhenHeadless"},
                              [&](const std::string& k, const json& x, const std::string& q) {
                                  if (k == "reachability")
                                      r.choice<NetworkReachability>(
                                          x, q, c.device.reachability,
                                          {{"none", NetworkReachability::NotReachable},
                                           {"carrier", NetworkReachability::ReachableViaCarrierDataNetwork},
                                           {"local-area", NetworkReachability::ReachableViaLocalAreaNetwork}});
                                  else if (k == "storeWebBase") {
                                      // The prefix test is case-sensitive and looks only at the
                                      // start. An empty base passes, and openableAddress() then
                                      // refuses store addresses.
                                      r.text(x, q, c.device.storeWebBase);
                                      // Store addresses become web addresses under this prefix; only https may come out of it.
                                      if (r.ok() && !c.device.storeWebBase.empty() &&
                                          c.device.storeWebBase.rfind("https://", 0) != 0)
                                          r.expected(q, "an https:// address", x);
                                  } else r.boolean(x, q, c.device.openAddressesWhenHeadless);
                              });
                 } else if (key == "app") {
                     // The key names are free here, so object() with its fixed list cannot be used
                     // and the type is tested by hand. Each value must be a string: a number under
                     // "x" is reported at /app/x.
                     if (!v.is_object()) return r.expected(p, "an object of strings", v);
                     for (auto it = v.begin(); it != v.end(); ++it) r.text(it.value(), p + "/" + it.key(), c.app[it.key()]);
                 }
             });
    if (!r.ok()) {
        error = r.error();
        return std::nullopt;
    }
    return c;
}

std::optional<ServicesConfig> ServicesConfig::parse(std::string_view text, const std::string& where,
                                                    std::string& error) {
    std::string problem;
    const auto doc = parseJson(text, problem);
    // A syntax error ends here, before there is a document for JSON pointers to refer to.
    if (!doc) {
        error = where + ": not valid JSON at " + problem;
        return std::nullopt;
    }
    return fromJson(*doc, where, error);
}

std::optional<ServicesConfig> ServicesConfig::load(const std::filesystem::path& file, std::string& error) {
    std::string text, problem;
    // Each case but Ok sets `error` and falls out to the nullopt below. The path serves as the
    // source name in every message.
    switch (readTextFile(file, text, problem)) {
        case FileRead::Ok: return parse(text, file.string(), error);
        case FileRead::Missing: error = file.string() + ": cannot be read"; break;
        case FileRead::NotRegular:
        case FileRead::Failed: error = file.string() + ": " + problem; break;
    }
    return std::nullopt;
}

}  // namespace engine::services
