// A services configuration no one should write still gives one clear error, never an exception.

#include <string>

#include <gtest/gtest.h>

#include "engine/services/ServicesConfig.h"

namespace svc = engine::services;

namespace {

TEST(ServicesConfigHostile, BadTextIsAnErrorWithTheLineAndColumn) {
    struct Case {
        const char* name;
        std::string text;
        // Just the start of the expected message, since the huge value's error goes on with more
        // of the text.
        const char* error;
    };
    // Column 43 is the last character of 1e999, and column 129 is the first bracket past the 128
    // allowed levels. 1e300 fits a double, so it gets through the parser and is refused by the
    // range check.
    const Case cases[] = {
        {"overflowing number", R"({"headless": {"closeAdsAfterSeconds": 1e999}})",
         "cfg.json: not valid JSON at line 1, column 43: number overflow parsing '1e999'"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'),
         "cfg.json: not valid JSON at line 1, column 129: nested deeper than 128 levels"},
        {"huge value", R"({"app": {"packageId": [")" + std::string(1 << 20, 'p') + "\"]}}",
         "cfg.json: /app/packageId: expected a string, found [\"pppp"},
        {"number beyond the range", R"({"headless": {"closeAdsAfterSeconds": 1e300}})",
         "cfg.json: /headless/closeAdsAfterSeconds: expected a number from 0 to 3600, found 1e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(svc::ServicesConfig::parse(c.text, "cfg.json", error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error.substr(0, 300);
        // The limit matters for the huge value: a megabyte of text must not be copied whole into
        // the message.
        EXPECT_LE(error.size(), 300u);
    }
}

}  // namespace
