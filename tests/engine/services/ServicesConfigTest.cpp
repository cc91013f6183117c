// The services configuration: the shipped file, and what a bad file is told.

#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "engine/services/ServicesConfig.h"

namespace svc = engine::services;

namespace {

TEST(ServicesConfig, TheShippedFileLoadsWithATestUnitPerFormatAndAGameId) {
    std::string error;
    const auto c = svc::ServicesConfig::load(std::string(VELMORRA_SOURCE_ASSETS) + "/config/services.json", error);
    ASSERT_TRUE(c) << error;
    // A set drops duplicates, so two formats sharing a unit would leave fewer than five entries.
    std::set<std::string> units;
    for (auto f : {svc::AdFormat::Banner, svc::AdFormat::Interstitial, svc::AdFormat::Rewarded,
                   svc::AdFormat::RewardedInterstitial, svc::AdFormat::AppOpen}) {
        EXPECT_FALSE(c->testUnit(f).empty()) << svc::adFormatName(f);
        units.insert(c->testUnit(f));
    }
    EXPECT_EQ(units.size(), 5u) << "each format has its own test unit";
    EXPECT_FALSE(c->secondNetwork.gameId.empty());
    EXPECT_EQ(c->secondNetwork.videoPlacement, "Interstitial_Android");
    // A starts-with test: rfind from position 0 can match nowhere but at the beginning.
    EXPECT_EQ(c->device.storeWebBase.rfind("https://", 0), 0u);
    EXPECT_FALSE(c->appSetting("packageId").empty());
}

TEST(ServicesConfig, MissingKeysKeepTheirDefaults) {
    std::string error;
    // Both objects are partly filled on purpose, so the checks below cover defaults beside a given
    // key as well as sections left out altogether.
    const auto c = svc::ServicesConfig::fromJson(nlohmann::json::parse(R"({"consent": {"region": "not-required"},
        "mainNetwork": {"formats": {"rewarded": {"fill": {"ratio": 0.25, "seed": 9}, "videoSeconds": 4}}}})"),
                                                 "t", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->consent.region, svc::ConsentRegion::NotRequired);
    EXPECT_TRUE(c->consent.userConsents);
    const auto& r = c->behaviour(svc::AdFormat::Rewarded);
    // No key names the kind: giving fill as an object with a ratio is what selects it.
    EXPECT_EQ(r.fill.kind, svc::FillPolicy::Kind::Ratio);
    EXPECT_EQ(r.fill.ratio, 0.25);
    EXPECT_EQ(r.fill.seed, 9u);
    EXPECT_EQ(r.videoSeconds, 4);
    // Compared with a default-constructed value, so changing that default doesn't break this line.
    // The two checks below pin their defaults as literals and would need an edit.
    EXPECT_EQ(r.latency, svc::FormatBehaviour{}.latency);
    EXPECT_EQ(c->behaviour(svc::AdFormat::Interstitial).fill.kind, svc::FillPolicy::Kind::Always);
    EXPECT_EQ(c->headless.closeAdsAfterSeconds, 2.0);
}

struct BadCase {
    const char* name;
    const char* json;
    const char* message;  // the whole error after "t: "
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class ServicesBadConfig : public ::testing::TestWithParam<BadCase> {};

// Compares the whole message, including the list of known keys. Adding a key to a section listed
// in the table means updating its row.
TEST_P(ServicesBadConfig, NamesThePlaceAndWhatWasExpected) {
    std::string error;
    // The parse here throws on malformed text, so each row must be valid JSON that is wrong in
    // content. Syntax errors are tested through load() and parse().
    EXPECT_FALSE(svc::ServicesConfig::fromJson(nlohmann::json::parse(GetParam().json), "t", error));
    EXPECT_EQ(error, std::string("t: ") + GetParam().message);
}

// Places are slash-separated paths from the root, which is itself written as a single slash. Found
// values are printed as compact JSON: [1, 2] comes back as [1,2], and the string "2" keeps its
// quotes, which sets it apart from the number. Known keys can differ by format: a banner accepts
// fill, latency and failLoad, so failShow is refused as unknown and not ignored.
INSTANTIATE_TEST_SUITE_P(
    Local, ServicesBadConfig,
    ::testing::Values(
        BadCase{"UnknownTopKey", R"({"adverts": {}})",
                "/adverts: unknown key (known here: format, version, headless, screen, mainNetwork, consent, "
                "secondNetwork, analytics, device, app)"},
        BadCase{"Typo", R"({"consent": {"userConsent": true}})",
                "/consent/userConsent: unknown key (known here: region, latency, updateFails, formFails, "
                "privacyFormFails, userConsents)"},
        BadCase{"BadFill", R"({"mainNetwork": {"formats": {"banner": {"fill": "sometimes"}}}})",
                "/mainNetwork/formats/banner/fill: expected \"always\", \"never\" or {\"ratio\": R, \"seed\": N}, "
                "found \"sometimes\""},
        BadCase{"RatioOutOfRange", R"({"secondNetwork": {"video": {"fill": {"ratio": 1.5}}}})",
                "/secondNetwork/video/fill/ratio: expected a number from 0 to 1, found 1.5"},
        BadCase{"BannersCannotFailToShow", R"({"mainNetwork": {"formats": {"banner": {"failShow": true}}}})",
                "/mainNetwork/formats/banner/failShow: unknown key (known here: fill, latency, failLoad)"},
        BadCase{"WrongKind", R"({"headless": {"closeAdsAfterSeconds": "2"}})",
                "/headless/closeAdsAfterSeconds: expected a number from 0 to 3600, found \"2\""},
        BadCase{"UnknownRegion", R"({"consent": {"region": "eu"}})",
                "/consent/region: expected one of \"required\", \"not-required\", \"undetermined\", found \"eu\""},
        BadCase{"EmptyTestUnit", R"({"mainNetwork": {"testUnits": {"rewarded": ""}}})",
                "/mainNetwork/testUnits/rewarded: a test unit id cannot be empty"},
        BadCase{"PlainStorePage", R"({"device": {"storeWebBase": "http://store.example.com/"}})",
                "/device/storeWebBase: expected an https:// address, found \"http://store.example.com/\""},
        BadCase{"AppSettingsAreStrings", R"({"app": {"packageId": 7}})", "/app/packageId: expected a string, found 7"},
        BadCase{"NotAnObject", R"([1, 2])", "/: expected an object, found [1,2]"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ServicesConfig, AFileThatIsNotJsonSaysWhere) {
    std::string error;
    EXPECT_FALSE(svc::ServicesConfig::load(std::string(VELMORRA_TEST_FIXTURES) + "/services/not-json.json", error));
    // Searches inside the message because load() puts the full path in front, and that depends on
    // where the fixtures are.
    EXPECT_NE(error.find("not-json.json: not valid JSON at line"), std::string::npos) << error;
    // A file that can't be opened gets its own message, with no line or column.
    EXPECT_FALSE(svc::ServicesConfig::load("/nonexistent/services.json", error));
    EXPECT_EQ(error, "/nonexistent/services.json: cannot be read");
}

}  // namespace
