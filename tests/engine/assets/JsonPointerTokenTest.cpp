// The one escaper of JSON pointer tokens that every file reader's messages use.

#include <gtest/gtest.h>

#include "engine/assets/SceneLoader.h"

namespace {

TEST(JsonPointerToken, EscapesTildeFirstThenSlash) {
    struct Case {
        const char* token;
        const char* escaped;
    };
    const Case cases[] = {
        {"", ""}, {"objects", "objects"}, {"a/b", "a~1b"}, {"m~n", "m~0n"}, {"~1", "~01"}, {"/~/", "~1~0~1"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::jsonPointerToken(c.token), c.escaped) << c.token;
}

}  // namespace
