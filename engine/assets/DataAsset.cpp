#include "engine/assets/DataAsset.h"

#include <vector>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::data {

namespace {

std::map<std::string, Validator>& validators() {
    static std::map<std::string, Validator> table;
    return table;
}

// Reads a data file's fields, logging each problem with the file and the place.
class LoggingReader final : public FieldReader {
public:
    LoggingReader(std::string file, const AssetRegistry& assets) : m_file(std::move(file)), m_assets(assets) {}
    void error(const std::string& message) override {
        std::string pointer = "/value";
        for (auto& t : m_path) pointer += "/" + t;
        Log::error(m_file + ": " + pointer + ": " + message);
    }
    void enter(const std::string& token) override { m_path.push_back(token); }
    void leave() override { m_path.pop_back(); }
    ObjectRef object(std::string_view) override {
        error("a data asset cannot refer to scene objects");
        return {};
    }
    Component* component(std::string_view) override {
        error("a data asset cannot refer to scene components");
        return nullptr;
    }
    bool assetExists(int kind, const std::string& path) override {
        return m_assets.exists(static_cast<AssetKind>(kind), path);
    }

private:
    std::string m_file;
    const AssetRegistry& m_assets;
    std::vector<std::string> m_path;
};

}  // namespace

bool registerType(const std::string& name, Validator validate) {
    validators()[name] = std::move(validate);
    return true;
}

const Validator* validatorFor(const std::string& name) {
    auto it = validators().find(name);
    return it == validators().end() ? nullptr : &it->second;
}

bool loadFile(const std::string& path, const std::string& typeName,
              const std::function<bool(const nlohmann::json&, FieldReader&)>& read) {
    World* world = World::current();
    AssetRegistry fallback;
    const AssetRegistry& assets = world ? world->assets() : fallback;
    auto file = assets.resolve(AssetKind::Data, path);
    if (!file) {
        Log::error("no data asset \"" + path + "\" under assets/data/");
        return false;
    }
    std::vector<LoadError> errors;
    auto parsed = SceneLoader::readFile(*file, errors);
    for (auto& e : errors) Log::error(e.text());
    if (!parsed) return false;
    const auto& doc = parsed->document;
    if (!doc.is_object() || doc.value("kind", "") != "data" || doc.value("type", "") != typeName ||
        !doc.contains("value")) {
        Log::error(file->string() + ": expected {\"kind\": \"data\", \"type\": \"" + typeName + "\", \"value\": {...}}");
        return false;
    }
    LoggingReader reader(file->string(), assets);
    return read(doc["value"], reader);
}

}  // namespace engine::data
