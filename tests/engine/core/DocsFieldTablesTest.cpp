// The field tables of the documentation against the registered components:
// a field or method renamed in the code, or mistyped in the docs, fails here
// instead of sending a scene author after a name the loader refuses.
//
// A table row whose first cell starts with a backticked name belongs to the
// component of the nearest heading or table row above it that names one (a
// field of the same name as a component counts as the field); the
// names in that first cell must be its fields or methods (its bases' too).
// Rows under headings that name no component are left alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> backticked(const std::string& cell) {
    std::vector<std::string> names;
    static const std::regex name("`([A-Za-z_][A-Za-z0-9_]*)`");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

std::string firstCell(const std::string& row) {
    const auto end = row.find('|', 1);
    return end == std::string::npos ? "" : row.substr(1, end - 1);
}

bool knows(const engine::TypeInfo& type, const std::string& name) {
    return type.findField(name) || type.findMethod(name);
}

struct Drift {
    std::string where;
    std::string message;
};

std::vector<Drift> driftIn(const fs::path& doc) {
    std::vector<Drift> found;
    std::ifstream in(doc);
    const engine::TypeInfo* current = nullptr;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("#", 0) == 0) {
            // A heading names the component its tables describe, or leaves tables alone.
            const auto names = backticked(line);
            const std::string plain = line.substr(line.find_first_not_of("# "));
            current = engine::TypeRegistry::find(names.empty() ? plain : names.front());
            if (current && !current->registered) current = nullptr;
            continue;
        }
        if (line.rfind("|", 0) != 0) continue;
        const std::vector<std::string> names = backticked(firstCell(line));
        if (names.empty()) continue;
        // A row naming a component (and no field of the one before) starts that component's rows.
        const bool field = current && knows(*current, names.front());
        if (const auto* type = engine::TypeRegistry::find(names.front()); !field && type && type->registered) {
            current = type;
            continue;
        }
        if (!current) continue;
        for (const std::string& name : names)
            if (!knows(*current, name))
                found.push_back({doc.filename().string() + ":" + std::to_string(number),
                                 "`" + name + "` is no field or method of " + current->name});
    }
    return found;
}

TEST(Docs, EveryFieldInTheTablesIsOneTheComponentHas) {
    const fs::path docs = fs::path(VELMORRA_SOURCE_ROOT) / "docs";
    ASSERT_TRUE(fs::is_directory(docs)) << docs;
    std::size_t documents = 0;
    std::vector<Drift> drift;
    for (const auto& entry : fs::directory_iterator(docs)) {
        if (entry.path().extension() != ".md") continue;
        ++documents;
        for (Drift& d : driftIn(entry.path())) drift.push_back(std::move(d));
    }
    EXPECT_GT(documents, 0u);
    for (const Drift& d : drift) ADD_FAILURE() << d.where << ": " << d.message;
}

}  // namespace
