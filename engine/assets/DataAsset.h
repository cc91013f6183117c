#pragma once
// Data assets: a plain record kept in its own file, assets/data/PATH.json,
// and shared by every component that refers to it (the key names of the
// settings store, the catalogue of modes and levels). A scene writes the
// reference as "data:PATH"; the file reads
//   {"kind": "data", "type": "PrefsUtility", "value": {...the record's fields...}}
// The record type registers itself once with VELMORRA_DATA_TYPE(Type), so
// `velmorra check` can validate every data file.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"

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

// Reads a data file into `out` with `read`; errors are logged and false returned.
bool loadFile(const std::string& path, const std::string& typeName,
              const std::function<bool(const nlohmann::json&, FieldReader&)>& read);
// Registered record types, by name: each validates a "value" object.
using Validator = std::function<bool(const nlohmann::json& value, FieldReader& reader)>;
bool registerType(const std::string& name, Validator validate);
const Validator* validatorFor(const std::string& name);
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
        const bool ok = data::loadFile(path, T::kDataTypeName, [&](const nlohmann::json& j, FieldReader& r) {
            return FieldCodec<T>::read(j, *record, r);
        });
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

template <class T>
struct FieldCodec<DataAsset<T>> : PlainCodec<DataAsset<T>> {
    static std::string kind() { return std::string("a data asset \"data:path\" of type ") + T::kDataTypeName + " or null"; }
    static bool read(const nlohmann::json& j, DataAsset<T>& out, FieldReader& r) {
        if (j.is_null()) {
            out.path.clear();
            return true;
        }
        if (!j.is_string() || j.get<std::string>().rfind("data:", 0) != 0)
            return r.error("expected " + kind() + ", found " + describeJson(j)), false;
        std::string path = j.get<std::string>().substr(5);
        if (!codecs::validAssetPath(path))
            return r.error("expected an asset path of plain names separated by '/', found " + describeJson(j)), false;
        if (!r.assetExists(static_cast<int>(AssetKind::Data), path))
            return r.error("no data asset \"" + path + "\" under assets/data/"), false;
        out.path = std::move(path);
        return true;
    }
};

}  // namespace engine

// Registers a record type as a data asset type; the record declares
// `static constexpr const char* kDataTypeName = "Type";`.
#define VELMORRA_DATA_TYPE(Type)                                                                        \
    [[maybe_unused]] static const bool velmorraDataType_##Type = ::engine::data::registerType(           \
        #Type, [](const nlohmann::json& value, ::engine::FieldReader& reader) {                          \
            Type record;                                                                                  \
            return ::engine::FieldCodec<Type>::read(value, record, reader);                               \
        })
