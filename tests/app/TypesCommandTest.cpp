// `velmorra types`: the listing a scene author reads field names from.

#include <gtest/gtest.h>

#include <string>

#include "app/Application.h"
#include "app/CommandLine.h"

namespace {

TEST(TypesCommand, ListsEachComponentWithItsFieldsKindsAndMethods) {
    const std::string listing = app::typesListing();
    // A game component, an engine one, and one with a method a listener may call.
    EXPECT_NE(listing.find("\nSmart_Checkpoint\n"), std::string::npos);
    EXPECT_NE(listing.find("\nBoxCollider\n  field  Centre  a vector [x, y, z]\n  field  IsTrigger  true or false\n"
                           "  field  Size  a vector [x, y, z]\n"),
              std::string::npos);
    EXPECT_NE(listing.find("  method ShowSuccessBox\n"), std::string::npos);
    EXPECT_NE(listing.find("  method CarExit(an integer)\n"), std::string::npos) << "a method's argument kind";
    // Sorted by name, so a reader finds a component where she expects it.
    EXPECT_LT(listing.find("\nBoxCollider\n"), listing.find("\nButton\n"));
    EXPECT_LT(listing.find("\nButton\n"), listing.find("\nSmart_Checkpoint\n"));
}

TEST(TypesCommand, TakesNoArguments) {
    EXPECT_TRUE(app::parseCommandLine({"types"}).options.types);
    EXPECT_EQ(app::parseCommandLine({"types", "Button"}).error, "types: takes no arguments, found Button");
    EXPECT_TRUE(app::parseCommandLine({"types", "--help"}).options.help);
}

}  // namespace
