#pragma once
// Data assets: a plain record kept in its own file, assets/data/PATH.json,
// and shared by every component that refers to it (the key names of the
// settings store, the catalogue of modes and levels). A scene writes the
// reference as "data:PATH"; the file reads
//   {"kind": "data", "type": "PrefsUtility", "value": {...the record's fields...}}
// The record type registers itself once with VELMORRA_DATA_TYPE(Type) (in
// its .cpp file, through engine/assets/DataAssetRegistration.h), so that
// `velmorra check` can validate every data file and DataAsset<T> can read
// one without the JSON reader in this header.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"

namespace engine {

class AssetRegistry;

namespace data {
// Reads a data asset's record: object and component references are refused
// (a record outlives every scene), asset references are checked, and each
// problem goes to `report` with its JSON pointer below "/value".
class RecordReader final : public FieldReader {
public:
    using Report = std::function<void(const std::string& pointer, const std::string& message)>;
    RecordReader(const AssetRegistry& assets, Report report) : m_assets(assets), m_report(std::move(report)) {}
    void error(const std::string& message) override;
    void enter(const std::string& token) override { m_path.push_back(token); }
    void leave() override { m_path.pop_back(); }
    ObjectRef object(std::string_view) override;
    Component* component(std::string_view) override;
    bool assetExists(int kind, const std::string& path) override;

private:
    const AssetRegistry& m_assets;
    Report m_report;
    std::vector<std::string> m_path;
};

// A registered record type: reads a data file's "value" object into `record`,
// an object of `cppType`, or into a scratch record when `record` is null (to
// validate the file only).
using RecordRead = bool (*)(const nlohmann::json& value, FieldReader& reader, void* record);
struct RecordType {
    const std::type_info* cppType = nullptr;
    RecordRead read = nullptr;
};
bool registerType(const std::string& name, const std::type_info& cppType, RecordRead read);
const RecordType* typeFor(std::string_view name);
// Reads the data file at `path` into `record`, an object of `cppType`
// registered as `typeName`; errors are logged and false returned.
bool loadFile(const std::string& path, const std::string& typeName, const std::type_info& cppType, void* record);
}  // namespace data

template <class T>
class DataAsset {
public:
    std::string path;  // empty: no asset

    explicit operator bool() const { return get() != nullptr; }
    // The shared record, loaded on first use; null (with a logged error) when the file is missing or wrong.
    T* get() const {
        if (path.empty()) return nullptr;
        auto& cache = shared();
        auto it = cache.find(path);
        if (it != cache.end()) return it->second.get();
        auto record = std::make_shared<T>();
        const bool ok = data::loadFile(path, T::kDataTypeName, typeid(T), record.get());
        return (cache[path] = ok ? record : nullptr).get();
    }
    T* operator->() const {
        T* record = get();
        if (!record) handles::throwMissing(this, "data asset");
        return record;
    }
    // Forgets loaded records (tests that rewrite data files).
    static void clearCache() { shared().clear(); }

private:
    static std::map<std::string, std::shared_ptr<T>>& shared() {
        static std::map<std::string, std::shared_ptr<T>> cache;
        return cache;
    }
};

}  // namespace engine
