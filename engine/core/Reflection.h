#pragma once
// The registration block of a component class: its type name, serialised
// fields, callable methods and execution order. One table serves the scene
// loader, the validator, cloning, scene-bound button listeners and delayed
// calls by name.
//
// This header only describes the table, so that component headers stay
// light. The blocks themselves are written in .cpp files, which include
// engine/core/Registration.h for the macros and the field codecs (the JSON
// reader and the maths types the codecs need come with it).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Handle.h"

namespace engine {

class Component;
class FieldReader;
class HandleRemap;

enum class ArgKind { None, Int, Float, String, Object };
const char* argKindName(ArgKind kind);

// The optional argument of a method called by name.
struct MethodArg {
    ArgKind kind = ArgKind::None;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    ObjectRef objectValue;
};

struct FieldInfo {
    std::string name;
    std::string kind;  // what the scene file must hold, for messages and docs
    std::function<bool(void* owner, const nlohmann::json& value, FieldReader& reader)> read;
    std::function<void(void* owner, const void* source)> copy;
    std::function<void(void* owner, const HandleRemap& remap)> remap;
    // Finds a handle inside the field by address; fills in "Field" or "Field[2]".
    std::function<bool(const void* owner, const void* handle, std::string& where)> locate;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void* owner, const MethodArg& arg)> call;
};

struct TypeInfo {
    std::string name;
    int order = 0;  // execution order: lower starts and steps first
    std::function<std::unique_ptr<Component>()> create;
    void* (*self)(Component*) = nullptr;
    const void* (*selfConst)(const Component*) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::type_index cppType = typeid(void);
    std::type_index baseType = typeid(void);  // a registered base whose fields and methods are inherited
    bool hasFixedUpdate = true;
    bool hasUpdate = true;
    bool hasLateUpdate = true;
    bool registered = false;  // false for the stand-in info of an unregistered class

    const TypeInfo* base() const;
    // Own fields and those of registered bases, each with the TypeInfo that declared it.
    const FieldInfo* findField(std::string_view fieldName, const TypeInfo** declaredBy = nullptr) const;
    const MethodInfo* findMethod(std::string_view methodName, const TypeInfo** declaredBy = nullptr) const;
    void forEachField(const std::function<void(const TypeInfo& declaredBy, const FieldInfo&)>& visit) const;
    bool isA(const TypeInfo& other) const;
};

const TypeInfo* typeInfoOf(const std::type_info& type);
// A C++ type's name for messages: the registered name, else the demangled one.
std::string cppTypeLabel(const std::type_info& type);

class TypeRegistry {
public:
    static void add(TypeInfo info);
    static const TypeInfo* find(std::string_view name);
    static const TypeInfo* find(const std::type_info& type);
    static const TypeInfo* find(const std::type_index& type);
    // The registered info of a class, or a stand-in that calls every hook.
    static const TypeInfo& infoFor(const std::type_info& type);
    static std::vector<const TypeInfo*> all();
};

// Maps handles of an original subtree to the copy made from it.
class HandleRemap {
public:
    virtual ~HandleRemap() = default;
    virtual ObjectRef object(const ObjectRef& original) const = 0;
    virtual Component* component(std::uint32_t index, std::uint32_t generation) const = 0;
};

// Implemented by the scene loader: resolves references and collects errors.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    virtual void error(const std::string& message) = 0;  // at the current place in the file
    virtual void enter(const std::string& token) = 0;   // one step deeper in the JSON pointer
    virtual void leave() = 0;
    virtual ObjectRef object(std::string_view reference) = 0;        // "@id"; reports its own errors
    virtual Component* component(std::string_view reference) = 0;    // "@id:Type"
    virtual bool assetExists(int kind, const std::string& path) = 0;  // kind: an AssetKind
};

template <class T, class Enable = void>
struct FieldCodec;  // specialised in FieldCodecs.h for every kind a field may have

// The scene names of an enumeration's values; a header declaring an enum
// used as a field specialises it:
//   template <> struct EnumNames<Ease> {
//       static const std::vector<std::pair<std::string, Ease>>& values();
//   };
template <class E>
struct EnumNames;

template <class T>
class TypeBuilder {
public:
    using Class = T;
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    TypeBuilder& order(int executionOrder) {
        m_info.order = executionOrder;
        return *this;
    }

    template <class Base>
    TypeBuilder& inherits() {
        static_assert(std::is_base_of_v<Base, T>);
        m_info.baseType = typeid(Base);
        return *this;
    }

    template <class M, class C>
    TypeBuilder& field(std::string name, M C::*member);
    // A number field that sizes something (an allocation, a texture, a loop) and
    // must stay within [min, max]: the loader and `velmorra check` refuse other values.
    template <class M, class C>
    TypeBuilder& field(std::string name, M C::*member, M min, M max);

    template <class C>
    TypeBuilder& method(std::string name, void (C::*fn)()) {
        return addMethod<C>(std::move(name), ArgKind::None, [fn](C& c, const MethodArg&) { (c.*fn)(); });
    }
    template <class C>
    TypeBuilder& method(std::string name, void (C::*fn)(int)) {
        return addMethod<C>(std::move(name), ArgKind::Int, [fn](C& c, const MethodArg& a) { (c.*fn)(a.intValue); });
    }
    template <class C>
    TypeBuilder& method(std::string name, void (C::*fn)(float)) {
        return addMethod<C>(std::move(name), ArgKind::Float,
                            [fn](C& c, const MethodArg& a) { (c.*fn)(a.floatValue); });
    }
    template <class C>
    TypeBuilder& method(std::string name, void (C::*fn)(const std::string&)) {
        return addMethod<C>(std::move(name), ArgKind::String,
                            [fn](C& c, const MethodArg& a) { (c.*fn)(a.stringValue); });
    }
    template <class C>
    TypeBuilder& method(std::string name, void (C::*fn)(std::string)) {
        return addMethod<C>(std::move(name), ArgKind::String,
                            [fn](C& c, const MethodArg& a) { (c.*fn)(a.stringValue); });
    }
    template <class C>
    TypeBuilder& method(std::string name, void (C::*fn)(ObjectRef)) {
        return addMethod<C>(std::move(name), ArgKind::Object,
                            [fn](C& c, const MethodArg& a) { (c.*fn)(a.objectValue); });
    }

private:
    template <class C, class F>
    TypeBuilder& addMethod(std::string name, ArgKind arg, F call) {
        static_assert(std::is_base_of_v<C, T>);
        m_info.methods.push_back(
            {std::move(name), arg, [call](void* owner, const MethodArg& a) { call(*static_cast<T*>(owner), a); }});
        return *this;
    }
    TypeInfo& m_info;
};

template <class T>
class TypeRegistrar {
public:
    TypeRegistrar(const char* name, void (*describe)(TypeBuilder<T>&));
};

}  // namespace engine
