// The ad settings file: what it accepts, what it refuses and where it says
// the problem is; the package identifier and publisher checks behind the
// store addresses.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/ads/AdsSettings.h"

using game::AdsSettings;

namespace {

// Every id in the document is a different string, so a key read into the wrong field shows up as a
// mismatch instead of passing by chance.
TEST(AdsSettings, ReadsEveryKey) {
    const auto doc = nlohmann::json::parse(R"({
      "format": "velmorra-ads", "version": 1, "testMode": true,
      "packageId": "com.example.game", "publisher": "Example",
      "mainNetwork": {"smallBanner": "s", "largeBanner": "l", "loadingBanner": "g", "interstitialLow": "il",
                      "interstitialHigh": "ih", "rewarded": "r", "rewardedInterstitial": "ri", "appOpen": "ao"},
      "secondNetwork": {"gameId": "42", "videoPlacement": "Video"}})");
    std::string error;
    // The result tests false when the document is refused, and `error` then says why. The check is
    // an ASSERT because every line after it dereferences `s`.
    auto s = AdsSettings::fromJson(doc, "ads.json", error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->testMode);
    EXPECT_EQ(s->packageId, "com.example.game");
    EXPECT_EQ(s->publisher, "Example");
    // Gathered in the order of the keys in the document above, so one comparison covers the eight
    // units and a failure prints both lists, showing which two were swapped.
    const std::vector<std::string> units = {s->smallBannerId,     s->largeBannerId, s->loadingBannerId,
                                            s->interstitialLowId, s->interstitialHighId, s->rewardedId,
                                            s->rewardedInterstitialId, s->appOpenId};
    EXPECT_EQ(units, (std::vector<std::string>{"s", "l", "g", "il", "ih", "r", "ri", "ao"}));
    EXPECT_EQ(s->secondNetworkId, "42");
    EXPECT_EQ(s->secondNetworkVideoPlacement, "Video");
}

// An empty object is accepted, so even "format" and "version" may be left out; they are checked
// only when they are there.
TEST(AdsSettings, LeftOutKeysKeepTheirDefaults) {
    std::string error;
    auto s = AdsSettings::fromJson(nlohmann::json::object(), "ads.json", error);
    ASSERT_TRUE(s) << error;
    EXPECT_FALSE(s->testMode);
    EXPECT_EQ(s->smallBannerId, "");
    // Unlike the unit ids, which start empty, this placement has a name of its own as its default.
    EXPECT_EQ(s->secondNetworkVideoPlacement, "Interstitial_Android");
}

TEST(AdsSettings, RefusesWhatItDoesNotKnowNamingThePlace) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each message is compared whole: the name handed to fromJson, the path of the offending value
    // from the root, then what was expected and found. Keys are matched by case, so "testmode" is
    // unknown although "testMode" exists, and an explicit null is refused, not taken as a key left
    // out.
    const std::vector<Case> cases = {
        {R"([1, 2])", "ads.json: /: expected an object, found an array"},
        {R"({"format": "velmorra-services"})", "ads.json: /format: expected \"velmorra-ads\", found \"velmorra-services\""},
        {R"({"version": 2})", "ads.json: /version: expected 1, found 2"},
        {R"({"testmode": true})", "ads.json: /testmode: unknown key"},
        {R"({"testMode": "yes"})", "ads.json: /testMode: expected true or false, found a string"},
        {R"({"publisher": 7})", "ads.json: /publisher: expected a string, found a number"},
        {R"({"mainNetwork": {"smallBaner": "x"}})", "ads.json: /mainNetwork/smallBaner: unknown key"},
        {R"({"mainNetwork": {"appOpen": null}})", "ads.json: /mainNetwork/appOpen: expected a string, found null"},
        {R"({"mainNetwork": []})", "ads.json: /mainNetwork: expected an object, found an array"},
        {R"({"secondNetwork": {"gameId": 5}})", "ads.json: /secondNetwork/gameId: expected a string, found a number"},
        {R"({"packageId": "com.example;rm -rf"})",
         "ads.json: /packageId: expected dot-separated names of letters, digits and underscores, found "
         "\"com.example;rm -rf\""},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by an earlier refusal cannot satisfy the
        // comparison of a later one.
        std::string error;
        EXPECT_FALSE(AdsSettings::fromJson(nlohmann::json::parse(c.json), "ads.json", error)) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
    }
}

TEST(AdsSettings, PackageIdentifiers) {
    struct Case {
        const char* id;
        bool valid;
    };
    // An identifier needs at least two names joined by dots, none of them empty. A digit may stand
    // inside a name but not begin it: "g2" passes and "2example" fails.
    for (const Case c : {Case{"com.example.game", true}, Case{"a.b", true}, Case{"com.ex_ample.g2", true},
                         Case{"game", false}, Case{"", false}, Case{"com..game", false}, Case{"com.example.", false},
                         Case{".com.example", false}, Case{"com.2example", false}, Case{"com.example&x=1", false},
                         Case{"com.example/../x", false}, Case{"com.exa mple", false}})
        EXPECT_EQ(game::isValidPackageId(c.id), c.valid) << "\"" << c.id << "\"";
}

TEST(AdsSettings, PublisherNamesCannotAddToTheSearchAddress) {
    struct Case {
        const char* name;
        const char* encoded;
    };
    // Letters, digits and "-", "_", ".", "~" stay as they are; the other characters here become a
    // percent sign and two upper-case hex digits for each byte. The two-byte "\xc3\xa9" therefore
    // gives "%C3%A9", and a space gives "%20", not a plus sign.
    for (const Case c : {Case{"Torvask", "Torvask"}, Case{"Fixture Games & Co", "Fixture%20Games%20%26%20Co"},
                         Case{"a=b#c?d", "a%3Db%23c%3Fd"}, Case{"x-y_z.~", "x-y_z.~"}, Case{"\xc3\xa9", "%C3%A9"},
                         Case{"line\nbreak", "line%0Abreak"}})
        EXPECT_EQ(game::encodeQueryValue(c.name), c.encoded) << c.name;
}

}  // namespace
