#pragma once
// The velmorra executable's entry: parses the command line and runs the
// check tool, a headless run or (with the window front end) a window run.

#include <string>
#include <vector>

namespace app {

enum ExitStatus { kExitOk = 0, kExitExpectationFailed = 1, kExitBadCommandLine = 2, kExitLoadFailed = 3 };

int run(const std::vector<std::string>& args);

// `velmorra check`: validates scenes and templates; prints each error and returns an exit status.
int runCheck(const std::vector<std::string>& paths, bool verbose);
// `velmorra bake-navmesh`: builds and writes the baked navigation meshes of the scenes.
int runBakeNavmesh(const std::vector<std::string>& scenes);

// `velmorra types`: lists every registered component with its fields and methods.
std::string typesListing();
int runTypes();

}  // namespace app
