#pragma once
// What a .cpp file includes to register a data asset's record type
// (VELMORRA_DATA_TYPE) or to register a component whose fields hold data
// assets: the field codec of DataAsset<T>, with the JSON reader it needs.

#include <string>
#include <utility>

#include "engine/assets/DataAsset.h"
#include "engine/core/Registration.h"

namespace engine {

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
#define VELMORRA_DATA_TYPE(Type)                                                                         \
    [[maybe_unused]] static const bool velmorraDataType_##Type = ::engine::data::registerType(            \
        #Type, typeid(Type), [](const nlohmann::json& value, ::engine::FieldReader& reader, void* record) { \
            Type scratch;                                                                                  \
            return ::engine::FieldCodec<Type>::read(value, record ? *static_cast<Type*>(record) : scratch,  \
                                                     reader);                                              \
        })
