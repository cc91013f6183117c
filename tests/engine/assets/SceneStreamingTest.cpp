// A scene's objects are built as the parser reads them (SceneLoader::loadScene
// over parseJsonStreaming). What comes out, objects or errors, is what reading
// the whole document first and then building it gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/JsonInput.h"
#include "support/TestComponents.h"

using engine::SceneLoader;
using engine::World;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Keeps every element it is given, as it was given, and the document each list began in.
struct KeepingSink final : engine::JsonElementSink {
    // The answer takeList gives. It is read at the moment a list begins, so a test that wants to
    // decline must clear it before parsing.
    bool take = true;
    std::vector<json> elements;
    std::vector<std::size_t> indexes;
    // One entry for each list offered, taken or declined, so its size tells how often takeList was
    // called.
    std::vector<json> documentsSoFar;
    // The document is copied before the answer is given, because the reference belongs to the
    // parser and the document goes on growing after this call.
    bool takeList(const json& documentSoFar) override {
        documentsSoFar.push_back(documentSoFar);
        return take;
    }
    // The copy has to be made before the overwrite below, or the record would hold "taken apart"
    // instead of what the parser read.
    void element(json& element, std::size_t index) override {
        elements.push_back(element);
        indexes.push_back(index);
        element = "taken apart";  // the sink may do what it likes with it
    }
};

// Runs each text through both parsers and demands the same success, the same error text and, once
// the handed-over elements are put back, the same document. The texts that fail do so before,
// inside and after the list, since elements may already have reached the sink by the time an error
// is found.
TEST(JsonStreaming, HandsOverTheListsElementsAndOtherwiseReadsAsParseJson) {
    // Two hundred arrays inside one another, correctly closed, so depth alone is what can make a
    // text holding it fail.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::vector<std::string> texts = {
        R"({"kind": "scene", "objects": [{"a": 1, "b": [1, {"c": []}]}, [2, 3], 4, "five", null, {}, []], "z": true})",
        R"({"objects": [], "kind": "scene"})",
        R"({"comment": {"objects": [1, 2]}, "objects": [{"objects": [3]}]})",  // only the top level's list
        R"({"other": [1, 2], "objects": {"not": "a list"}})",
        R"([{"objects": [1]}])",
        R"("objects")",
        R"({"objects": [1, 2, {"x": 1e999}]})",                        // number overflow after two elements
        R"({"objects": [1, 2, {"x": ]})",                              // syntax error after two elements
        R"({"objects": [1, )" + deep + "]}",                           // too deep inside an element
        R"({"deep": )" + deep + R"(, "objects": [1]})",                // too deep before the list
        R"({"objects": [1, 2])",                                       // incomplete
    };
    for (const std::string& text : texts) {
        // Shortened because the deeply nested texts run past 400 characters and would swamp a
        // failure message.
        const std::string label = text.substr(0, 80);
        std::string wantedError, error;
        const auto wanted = engine::parseJson(text, wantedError);
        KeepingSink sink;
        // Starts at a value no count can have, so a counter the parser left untouched is not
        // mistaken for one list.
        int lists = -1;
        const auto got = engine::parseJsonStreaming(text, error, "objects", sink, lists);
        // An ASSERT, since both optionals are dereferenced further down and a mismatch would leave
        // one of them empty.
        ASSERT_EQ(got.has_value(), wanted.has_value()) << label;
        EXPECT_EQ(error, wantedError) << label;
        // Stands before the skip for failed texts, so elements handed over ahead of an error must
        // also be numbered 0, 1, 2 without gaps.
        for (std::size_t i = 0; i < sink.indexes.size(); ++i) EXPECT_EQ(sink.indexes[i], i) << label;
        // A failed parse gives no document to rebuild. Elements that arrived before the error are
        // not compared with anything.
        if (!got) continue;
        // Put back what was handed over: the document parseJson gives.
        json rebuilt = *got;
        // One list was taken from the top level, so its elements are in the sink and the document
        // holds an empty array in their place. Otherwise nothing may have been handed over and the
        // document must match as it stands.
        if (lists == 1) {
            EXPECT_EQ(rebuilt["objects"], json::array()) << label << ": handed-over elements are not kept";
            // For the first text this turns [] back into its seven elements. An empty vector also
            // converts to an array, so the text with no objects goes the same way.
            rebuilt["objects"] = json(sink.elements);
        } else {
            EXPECT_TRUE(sink.elements.empty()) << label;
        }
        EXPECT_EQ(rebuilt, *wanted) << label;
    }
}

// With take false the parser must keep the elements itself. The text repeats the key to show that
// both lists are offered and counted although the document keeps the later one, [3].
TEST(JsonStreaming, ASinkThatDeclinesGetsTheWholeDocumentAndCountsRepeatedLists) {
    const std::string text = R"({"kind": "fragment", "objects": [1, 2], "x": 0, "objects": [3]})";
    KeepingSink sink;
    sink.take = false;
    std::string error;
    int lists = 0;
    const auto got = engine::parseJsonStreaming(text, error, "objects", sink, lists);
    ASSERT_TRUE(got) << error;
    std::string ignored;
    EXPECT_EQ(*got, *engine::parseJson(text, ignored)) << "the later list is the one kept";
    EXPECT_EQ(lists, 2);
    EXPECT_TRUE(sink.elements.empty());
    ASSERT_EQ(sink.documentsSoFar.size(), 2u);
    // The key is already there with null because its value has not been read yet. "x" is missing
    // because it comes after the first list.
    EXPECT_EQ(sink.documentsSoFar[0], json::parse(R"({"kind": "fragment", "objects": null})"))
        << "what came before the list, and its key";
}

// A scratch asset directory that lives as long as the object. It must be made inside a running
// test, because the directory name uses the current test's name; the process id keeps parallel
// runs of the same test apart.
struct TempAssets {
    fs::path root;
    TempAssets() {
        root = fs::temp_directory_path() /
               (std::string("velmorra-streaming-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                "-" + std::to_string(::getpid()));
        // Clears what an interrupted run may have left under the same name, so stale files cannot
        // be loaded.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
    }
    ~TempAssets() { fs::remove_all(root); }
    // Makes missing parent directories, as "scenes/parts/two.json" needs, and replaces a file that
    // exists, which lets one scene name serve all the cases. The stream is a temporary, so the
    // file is closed before a loader opens it.
    void write(const std::string& relative, const std::string& text) const {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
};

// What a build made: each root's name and its components' types, children indented.
void describeTree(const engine::Object& object, int depth, std::string& out) {
    out += std::string(depth * 2, ' ') + object.name();
    for (const auto& c : object.components()) {
        out += " " + c->typeName();
        // The two test components also print their values, so a wrong override or an unresolved
        // reference changes the text. A Recorder labelled b1 that points at C adds "(b1->C)", and
        // with a null Target just "(b1)".
        if (auto* counter = dynamic_cast<const testing_support::Counter*>(c.get()))
            out += "=" + std::to_string(counter->Value);
        if (auto* recorder = dynamic_cast<const testing_support::Recorder*>(c.get()))
            out += "(" + recorder->label + (recorder->Target ? "->" + recorder->Target->name() : "") + ")";
    }
    out += "\n";
    for (const engine::Transform* child : object.transform().children()) describeTree(child->object(), depth + 1, out);
}

// Errors come before the trees, so a build with errors yields text that starts with "error ". The
// streaming test depends on that order.
std::string outcome(const engine::SceneBuild& build) {
    std::string out;
    for (const auto& e : build.errors) out += "error " + e.text() + "\n";
    for (const engine::Object* root : build.roots) describeTree(*root, 0, out);
    return out;
}

// Loads each scene file twice with the same loader, first streamed and then parsed whole and
// built, and compares the two outcomes as text, errors and their order included.
TEST(SceneStreaming, BuildsAndReportsWhatParsingTheWholeSceneFirstDoes) {
    const std::string a = R"({"id": "a", "name": "A", "components": [{"type": "Counter", "Value": 3}]})";
    // A reference inside a component (read once every object exists) next to one without.
    const std::string b = R"({"name": "B", "children": [{"name": "B1", "components": [)"
                          R"({"type": "Counter", "Value": 4}, {"type": "Recorder", "label": "b1", "Target": "@c"}]}]})";
    const std::string c = R"({"id": "c", "name": "C"})";
    // The same template twice: its cached file is read again, whole.
    const std::string instance = R"({"id": "p", "template": "pair", "overrides": )"
                                 R"({"right": {"components": {"Counter": {"Value": 9}}}}})";
    // The object c comes last, so the reference "@c" inside b points forward to an object that
    // does not exist yet when b is read. The template is used with an override first and without
    // one after, so a build that altered the cached file would show 9 where the second instance
    // should have 1.
    const std::string objects = a + ", " + b + ", " + instance + R"(, {"template": "pair"}, )" + c;
    struct Case {
        std::string text;
        bool clean;  // builds without an error
    };
    const std::vector<Case> cases = {
        {R"({"kind": "scene", "comment": "x", "objects": [)" + objects + "]}", true},
        {R"({"objects": [)" + objects + R"(], "kind": "scene"})", true},                      // kind after the objects
        {R"({"kind": "scene", "objects": [)" + a + R"(], "objects": [)" + c + "]}", true},    // the later list counts
        {R"({"kind": "scene", "objects": [{"include": "parts/two"}, )" + c + "]}", true},
        {R"({"kind": "scene", "objects": [)" + objects + R"(], "colour": 1})", false},        // unknown key after them
        {R"({"kind": "fragment", "objects": [)" + objects + "]}", false},
        {R"({"kind": "scene", "objects": [)" + a + ", " + a + "]}", false},                   // duplicate id
        {R"({"kind": "scene", "objects": [)" + b + "]}", false},                              // reference to nothing
        {R"({"kind": "scene", "objects": [)" + a + R"(, {"name": "D", "components": [{"type": "Nope"}]}]})", false},
        {R"({"kind": "scene", "objects": [)" + objects + R"(, {"name": "E", "tag": ]})", false},  // bad JSON at the end
        {R"({"kind": "scene", "objects": [)" + a + ", " + std::string(200, '[') + "]}", false},  // too deep at the end
    };
    TempAssets assets;
    assets.write("templates/pair.json", R"({"kind": "template", "root": {"name": "Pair", "children": [)"
                                        R"({"id": "left", "name": "L"}, {"id": "right", "name": "R", "components": [)"
                                        R"({"type": "Counter", "Value": 1}]}]}})");
    assets.write("scenes/parts/two.json", R"({"kind": "fragment", "objects": [{"name": "F1"}, {"name": "F2"}]})");
    for (const auto& [text, clean] : cases) {
        assets.write("scenes/Case.json", text);
        // A new world for each case, so the object count below starts from nothing.
        World world;
        world.assets().addRootFront(assets.root);
        SceneLoader loader(world, world.assets());

        engine::SceneBuild streamed;
        loader.loadScene("Case", streamed);
        // Turned into text before the roots are discarded, since describeTree follows pointers
        // into them.
        const std::string got = outcome(streamed);
        // The built roots are still detached, and they are discarded before the second build so
        // that the count below shows objects a failed load created but did not list among its
        // roots.
        for (engine::Object* root : streamed.roots) world.discardDetached(*root);
        EXPECT_EQ(world.objectCount(), 0u) << text.substr(0, 60) << ": nothing left over from the first reading";

        engine::SceneBuild whole;
        // Parse errors go into the same list the build would use, so a scene that does not parse
        // still has an outcome to compare.
        auto parsed = loader.parseScene("Case", whole.errors);
        if (parsed) loader.buildScene(*parsed, whole);
        EXPECT_EQ(got, outcome(whole)) << text.substr(0, 80);
        // Rules out two empty outcomes passing as equal.
        EXPECT_FALSE(got.empty());
        // A clean scene must have no "error " in its text at all; the others must have it at
        // position 0.
        EXPECT_EQ(got.find("error "), clean ? std::string::npos : 0u) << got;
        for (engine::Object* root : whole.roots) world.discardDetached(*root);
    }
}

}  // namespace
