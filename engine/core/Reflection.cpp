/*
 * Stores descriptions of component classes and answers lookups by scene name or by C++ type. An
 * entry added to the registry is owned by the name map, while the type map points at the same
 * object, so both lookups give one address and type checks can compare pointers. Base classes are
 * recorded as type indexes and looked up on demand, which lets field and method searches climb
 * from a class to its registered bases. The codec helpers at the end check and convert text values
 * such as colours and asset paths.
 */
#include "engine/core/Reflection.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

struct Registry {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> standIns;
};

// The function-local static is built on first use, so static objects in other source files can
// register types whatever order those files are initialised in.
Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an integer";
        case ArgKind::Float: return "a number";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object reference";
    }
    return "?";
}

// Null ends a climb: either no base was declared or the declared one has no registry entry. The
// lookup runs on each call, so a base may be registered after its derived class.
const TypeInfo* TypeInfo::base() const {
    if (baseType == typeid(void)) return nullptr;
    return TypeRegistry::find(baseType);
}

// Searches this class before its bases, so a field redeclared under the same name hides the
// inherited one. declaredBy is written only on a hit.
const FieldInfo* TypeInfo::findField(std::string_view fieldName, const TypeInfo** declaredBy) const {
    for (const TypeInfo* t = this; t; t = t->base()) {
        for (auto& f : t->fields) {
            if (f.name == fieldName) {
                if (declaredBy) *declaredBy = t;
                return &f;
            }
        }
    }
    return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view methodName, const TypeInfo** declaredBy) const {
    for (const TypeInfo* t = this; t; t = t->base()) {
        for (auto& m : t->methods) {
            if (m.name == methodName) {
                if (declaredBy) *declaredBy = t;
                return &m;
            }
        }
    }
    return nullptr;
}

// Base fields come first, the reverse of findField's order, and a hidden base field is visited as
// well as the one hiding it.
void TypeInfo::forEachField(const std::function<void(const TypeInfo&, const FieldInfo&)>& visit) const {
    if (const TypeInfo* b = base()) b->forEachField(visit);
    for (auto& f : fields) visit(*this, f);
}

bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}

// The first registration of a name wins; a later one is logged and dropped, leaving both maps
// unchanged.
void TypeRegistry::add(TypeInfo info) {
    auto& r = registry();
    if (r.byName.count(info.name)) {
        Log::error("component type \"" + info.name + "\" is registered twice");
        return;
    }
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    // Must come before the next line, which moves ownership into byName. The TypeInfo itself stays
    // at the same address.
    r.byType[owned->cppType] = owned.get();
    r.byName.emplace(owned->name, std::move(owned));
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(const std::type_info& type) { return find(std::type_index(type)); }

const TypeInfo* TypeRegistry::find(const std::type_index& type) {
    auto& r = registry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const TypeInfo& TypeRegistry::infoFor(const std::type_info& type) {
    if (const TypeInfo* found = find(type)) return *found;
    auto& r = registry();
    auto& standIn = r.standIns[type];
    if (!standIn) {
        standIn = std::make_unique<TypeInfo>();
        standIn->name = cppTypeLabel(type);
        standIn->cppType = type;
        standIn->self = [](Component* c) -> void* { return c; };
        standIn->selfConst = [](const Component* c) -> const void* { return c; };
    }
    return *standIn;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : registry().byName) out.push_back(info.get());
    return out;
}

std::string describeJson(const nlohmann::json& value) { return quoteJson(value); }

const TypeInfo* typeInfoOf(const std::type_info& type) { return TypeRegistry::find(type); }

std::string cppTypeLabel(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::find(type)) return info->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates with malloc, so free must release the buffer. The text was copied
    // above, and freeing null does nothing.
    std::free(demangled);
    if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
    return name;
}

namespace codecs {

glm::quat eulerDegreesToQuat(const glm::vec3& degrees) { return Transform::eulerToQuat(degrees); }

// Accepts "#RRGGBB" or "#RRGGBBAA" in either case. "#FF8000" gives 1, 128/255 (about 0.502), 0 and
// the preset alpha of 1.
std::optional<Colour> parseHexColour(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int value = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            const char ch = text[k];
            int digit;
            if (ch >= '0' && ch <= '9') digit = ch - '0';
            else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
            else return std::nullopt;
            value = value * 16 + digit;
        }
        channels[c] = static_cast<float>(value) / 255.0f;
    }
    return Colour{channels[0], channels[1], channels[2], channels[3]};
}

bool validAssetPath(const std::string& path) {
    if (path.empty() || path.size() > 200) return false;
    std::size_t start = 0;
    // The <= lets a trailing slash be seen: for "a/" start reaches 2, the size, and the empty last
    // segment is refused. A leading or doubled slash fails the same way.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char c : segment)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' '))
                return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace codecs

}  // namespace engine
