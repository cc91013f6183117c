/*
 * Fills a C++ record from a data asset file through a table that maps a type name to the function
 * reading that type. Static registrars fill the table; loadFile then looks up the type, finds and
 * parses the file, tests its outer members and hands "value" to the registered function with a
 * RecordReader that keeps track of the place. Problems are logged and end in false, and what was
 * read into the record by then is not undone.
 */
#include "engine/assets/DataAsset.h"

#include <functional>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::data {

namespace {

// Created on first use, because registrations run while statics are being initialised, in no fixed
// order between .cpp files. The transparent std::less<> lets typeFor search with a string_view.
std::map<std::string, RecordType, std::less<>>& recordTypes() {
    static std::map<std::string, RecordType, std::less<>> table;
    return table;
}

}  // namespace

void RecordReader::error(const std::string& message) {
    std::string pointer = "/value";
    // Tokens are escaped here, not in enter(): the path {"levels", "0"} gives "/value/levels/0".
    for (const auto& token : m_path) pointer += "/" + jsonPointerToken(token);
    m_report(pointer, message);
}

ObjectRef RecordReader::object(std::string_view) {
    error("a data asset cannot refer to scene objects");
    return {};
}

Component* RecordReader::component(std::string_view) {
    error("a data asset cannot refer to scene components");
    return nullptr;
}

bool RecordReader::assetExists(int kind, const std::string& path) {
    return m_assets.exists(static_cast<AssetKind>(kind), path);
}

bool registerType(const std::string& name, const std::type_info& cppType, RecordRead read) {
    // A second registration under the same name replaces the first.
    recordTypes()[name] = {&cppType, read};
    return true;
}

const RecordType* typeFor(std::string_view name) {
    auto it = recordTypes().find(name);
    return it == recordTypes().end() ? nullptr : &it->second;
}

bool loadFile(const std::string& path, const std::string& typeName, const std::type_info& cppType, void* record) {
    // The record is read through its registration, which knows its fields; a
    // name registered for another class would read into the wrong memory.
    const RecordType* type = typeFor(typeName);
    // Compares the type_info objects by value, since one type may have several of them at
    // different addresses.
    if (!type || *type->cppType != cppType) {
        Log::error("data type " + quoteText(typeName) + " is not registered (VELMORRA_DATA_TYPE) for this record");
        return false;
    }
    World* world = World::current();
    // Declared at function level because `assets`, and the reader below, may refer to it until the
    // end of the call.
    AssetRegistry fallback;
    const AssetRegistry& assets = world ? world->assets() : fallback;
    auto file = assets.resolve(AssetKind::Data, path);
    if (!file) {
        Log::error("no data asset " + quoteText(path) + " under assets/data/");
        return false;
    }
    std::vector<LoadError> errors;
    auto parsed = SceneLoader::readFile(*file, errors);
    for (auto& e : errors) Log::error(e.text());
    if (!parsed) return false;
    const auto& doc = parsed->document;
    // Every member is tested for its type before it is read: value() throws on a mistyped member.
    auto isText = [&](const char* key, const std::string& expected) {
        const auto it = doc.find(key);
        return it != doc.end() && it->is_string() && it->get_ref<const std::string&>() == expected;
    };
    if (!doc.is_object() || !isText("kind", "data") || !isText("type", typeName) || !doc.contains("value")) {
        Log::error(file->string() + ": expected {\"kind\": \"data\", \"type\": \"" + typeName + "\", \"value\": {...}}");
        return false;
    }
    const std::string fileName = file->string();
    RecordReader reader(assets, [&](const std::string& pointer, const std::string& message) {
        Log::error(fileName + ": " + pointer + ": " + message);
    });
    // `doc` is const, so operator[] cannot insert and needs the key to exist; the contains() test
    // above makes sure of that.
    return type->read(doc["value"], reader, record);
}

}  // namespace engine::data
