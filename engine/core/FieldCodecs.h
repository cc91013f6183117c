/*
 * Converts between JSON and typed component fields by choosing a FieldCodec at compile time from
 * the member's type. A codec's read() reports a mismatch to the FieldReader and returns false, and
 * list and record codecs call the codecs of what they contain, so nested values are handled by
 * recursion. TypeBuilder::field() wraps a codec and a member pointer in lambdas taking a void*
 * owner, which lets code that doesn't know the class read, copy, remap and locate its fields.
 * TypeRegistrar gathers those entries with the factory, casts and update flags of the type and
 * hands the result to TypeRegistry. For a clone, copy must run before remap, because copied
 * handles still name the original targets.
 */
#pragma once
// How each field kind is read from a scene file, copied, remapped when a
// subtree is cloned, and searched for the handle that raised a missing
// reference. Plain records describe their fields with a static reflect():
//
//   struct GameModes {
//       std::string Name;
//       template <class B> static void reflect(B& r) { r.field("Name", &GameModes::Name); }
//   };
//
// Enumerations list their names by specialising EnumNames<E> (Reflection.h).
// Only .cpp files that read or write fields include this header, most through
// engine/core/Registration.h: it brings in the whole JSON reader and glm's
// quaternions, which component headers leave out.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Colour.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"

namespace engine {

std::string describeJson(const nlohmann::json& value);  // short text of a value for messages

namespace codecs {
// A JSON number as a float; false when it does not fit (1e300 would become infinity).
inline bool finiteFloat(const nlohmann::json& j, float& out) {
    const float value = j.get<float>();
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}
}  // namespace codecs

// A field's default behaviour for kinds that hold no handles.
template <class T>
struct PlainCodec {
    // The value kinds below inherit these two, so they supply just kind() and read(). A kind that
    // can contain a handle must define its own pair instead, or its references would be skipped
    // when a subtree is cloned.
    static void remap(T&, const HandleRemap&) {}
    static bool locate(const T&, const void*, std::string&) { return false; }
};

template <>
struct FieldCodec<bool> : PlainCodec<bool> {
    static std::string kind() { return "true or false"; }
    static bool read(const nlohmann::json& j, bool& out, FieldReader& r) {
        // The comma expression records the error and then yields false; the other codecs use the
        // same form. The test is strict: 1 and "true" are both refused, and the field keeps its
        // earlier value.
        if (!j.is_boolean()) return r.error("expected true or false, found " + describeJson(j)), false;
        out = j.get<bool>();
        return true;
    }
};

template <>
struct FieldCodec<int> : PlainCodec<int> {
    static std::string kind() { return "an integer"; }
    static bool read(const nlohmann::json& j, int& out, FieldReader& r) {
        if (j.is_number_integer()) {
            const auto v = j.get<long long>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                out = static_cast<int>(v);
                return true;
            }
        }
        if (j.is_number_unsigned() && j.get<unsigned long long>() <= unsigned(std::numeric_limits<int>::max())) {
            out = static_cast<int>(j.get<unsigned long long>());
            return true;
        }
        r.error("expected an integer, found " + describeJson(j));
        return false;
    }
};

template <>
struct FieldCodec<float> : PlainCodec<float> {
    static std::string kind() { return "a number"; }
    static bool read(const nlohmann::json& j, float& out, FieldReader& r) {
        // Whole numbers pass as well, so 3 is read as 3.0. The type is tested first because
        // finiteFloat calls get<float>(), which throws on a string, list, object or null.
        if (!j.is_number()) return r.error("expected a number, found " + describeJson(j)), false;
        if (!codecs::finiteFloat(j, out))
            return r.error("expected a number within the range of a float, found " + describeJson(j)), false;
        return true;
    }
};

template <>
struct FieldCodec<std::string> : PlainCodec<std::string> {
    static std::string kind() { return "a string"; }
    static bool read(const nlohmann::json& j, std::string& out, FieldReader& r) {
        if (!j.is_string()) return r.error("expected a string, found " + describeJson(j)), false;
        out = j.get<std::string>();
        return true;
    }
};

namespace codecs {
// Reads exactly N numbers, refusing shorter and longer lists. A failure part way leaves the
// earlier elements of `out` written: [1, "a", 3] stores 1 and then stops. Callers therefore pass a
// local array and touch the real field after success.
template <int N>
bool readFloats(const nlohmann::json& j, float (&out)[N], FieldReader& r, const char* what) {
    if (!j.is_array() || j.size() != N) {
        r.error(std::string("expected ") + what + ", found " + describeJson(j));
        return false;
    }
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) {
            r.error(std::string("expected ") + what + ", found " + describeJson(j));
            return false;
        }
        if (!finiteFloat(j[i], out[i])) {
            r.error(std::string("expected ") + what + " within the range of a float, found " + describeJson(j));
            return false;
        }
    }
    return true;
}
glm::quat eulerDegreesToQuat(const glm::vec3& degrees);
std::optional<Colour> parseHexColour(const std::string& text);
bool validAssetPath(const std::string& path);
}  // namespace codecs

template <>
struct FieldCodec<glm::vec2> : PlainCodec<glm::vec2> {
    static std::string kind() { return "a vector [x, y]"; }
    static bool read(const nlohmann::json& j, glm::vec2& out, FieldReader& r) {
        float v[2];
        if (!codecs::readFloats<2>(j, v, r, "a vector [x, y]")) return false;
        out = {v[0], v[1]};
        return true;
    }
};

template <>
struct FieldCodec<glm::vec3> : PlainCodec<glm::vec3> {
    static std::string kind() { return "a vector [x, y, z]"; }
    static bool read(const nlohmann::json& j, glm::vec3& out, FieldReader& r) {
        float v[3];
        if (!codecs::readFloats<3>(j, v, r, "a vector [x, y, z]")) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
};

template <>
struct FieldCodec<glm::vec4> : PlainCodec<glm::vec4> {
    static std::string kind() { return "a vector [x, y, z, w]"; }
    static bool read(const nlohmann::json& j, glm::vec4& out, FieldReader& r) {
        float v[4];
        if (!codecs::readFloats<4>(j, v, r, "a vector [x, y, z, w]")) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
};

// Rotations are written as euler angles in degrees.
template <>
struct FieldCodec<glm::quat> : PlainCodec<glm::quat> {
    static std::string kind() { return "a rotation [x, y, z] in degrees"; }
    static bool read(const nlohmann::json& j, glm::quat& out, FieldReader& r) {
        float v[3];
        if (!codecs::readFloats<3>(j, v, r, "a rotation [x, y, z] in degrees")) return false;
        // The quaternion is built once all three angles are valid, so a bad list leaves the old
        // rotation in place.
        out = codecs::eulerDegreesToQuat({v[0], v[1], v[2]});
        return true;
    }
};

template <>
struct FieldCodec<Colour> : PlainCodec<Colour> {
    static std::string kind() { return "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]"; }
    static bool read(const nlohmann::json& j, Colour& out, FieldReader& r) {
        if (j.is_string()) {
            // A string that isn't a valid hex colour falls through to the shared error at the end,
            // as does a list with a bad element.
            if (auto c = codecs::parseHexColour(j.get<std::string>())) {
                out = *c;
                return true;
            }
        } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            // Starting from ones makes alpha optional: [0.2, 0.4, 0.6] gives an alpha of 1.
            // Components are checked for being finite but aren't clamped to 0..1, so [2, 0, 0] is
            // accepted.
            float v[4] = {1, 1, 1, 1};
            bool ok = true;
            for (std::size_t i = 0; i < j.size(); ++i)
                if (!j[i].is_number() || !codecs::finiteFloat(j[i], v[i])) ok = false;
            if (ok) {
                out = {v[0], v[1], v[2], v[3]};
                return true;
            }
        }
        r.error("expected " + kind() + ", found " + describeJson(j));
        return false;
    }
};

// Holds a handle, so it defines remap and locate itself rather than taking the empty ones from
// PlainCodec.
template <>
struct FieldCodec<ObjectRef> {
    static std::string kind() { return "an object reference \"@id\" or null"; }
    static bool read(const nlohmann::json& j, ObjectRef& out, FieldReader& r) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) return r.error("expected " + kind() + ", found " + describeJson(j)), false;
        out = r.object(j.get<std::string>());
        // Success means the reader returned a handle with a non-zero generation. Unlike the type
        // check for Ref<T>, this doesn't resolve the object. `out` has been overwritten by now
        // even when the result is false.
        return out.everSet();
    }
    static void remap(ObjectRef& ref, const HandleRemap& m) { ref = m.object(ref); }
    // Compares addresses, not targets: two fields may refer to the same object, and just the one
    // whose handle was used should be named. A copy of the handle held in a local variable
    // therefore matches no field.
    static bool locate(const ObjectRef& ref, const void* handle, std::string&) { return &ref == handle; }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static std::string kind() { return "a component reference \"@id:" + cppTypeLabel(typeid(T)) + "\" or null"; }
    static bool read(const nlohmann::json& j, Ref<T>& out, FieldReader& r) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) return r.error("expected " + kind() + ", found " + describeJson(j)), false;
        Component* component = r.component(j.get<std::string>());
        // No message is added here; the false result alone tells the caller that the lookup
        // failed.
        if (!component) return false;
        // Ref<T>::get() later uses an unchecked static_cast, so the type has to be proved before
        // the handle is stored. Components of classes derived from T pass too.
        T* typed = dynamic_cast<T*>(component);
        if (!typed) {
            r.error("expected a component of type " + cppTypeLabel(typeid(T)) + ", found " + describeJson(j));
            return false;
        }
        out = Ref<T>(typed);
        return true;
    }
    static void remap(Ref<T>& ref, const HandleRemap& m) {
        // Generation 0 marks a reference that was never set, so there is nothing to look up.
        if (!ref.generation()) return;
        Component* c = m.component(ref.index(), ref.generation());
        // A null result from the map leaves the reference on its present target. The static_cast
        // relies on the map answering with a component of the same type as the one it was asked
        // about.
        if (c) ref = Ref<T>(static_cast<T*>(c));
    }
    static bool locate(const Ref<T>& ref, const void* handle, std::string&) { return &ref == handle; }
};

template <AssetKind K>
struct FieldCodec<Asset<K>> : PlainCodec<Asset<K>> {
    static std::string kind() { return std::string("an asset \"") + assetKindPrefix(K) + ":path\" or null"; }
    static bool read(const nlohmann::json& j, Asset<K>& out, FieldReader& r) {
        if (j.is_null()) {
            out.path.clear();
            return true;
        }
        const std::string prefix = std::string(assetKindPrefix(K)) + ":";
        // rfind with position 0 tests just the start of the string. is_string() must come first,
        // since get<std::string>() throws on other JSON types.
        if (!j.is_string() || j.get<std::string>().rfind(prefix, 0) != 0)
            return r.error("expected " + kind() + ", found " + describeJson(j)), false;
        // The stored path has no prefix: if the prefix were "tex:", then "tex:walls/brick" would
        // be kept as "walls/brick".
        std::string path = j.get<std::string>().substr(prefix.size());
        // The form of the path is checked before assetExists() is asked, so that lookup sees just
        // paths that passed.
        if (!codecs::validAssetPath(path))
            return r.error("expected an asset path of plain names separated by '/', found " + describeJson(j)), false;
        if (!r.assetExists(static_cast<int>(K), path))
            return r.error("no " + std::string(assetKindPrefix(K)) + " asset \"" + path + "\" under assets/"), false;
        out.path = std::move(path);
        return true;
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCodec<E> {
    static std::string kind() {
        std::string names;
        // The separator depends on whether a name has been added already, so names A and B give:
        // one of "A", "B".
        for (auto& [name, value] : EnumNames<E>::values()) names += (names.empty() ? "\"" : ", \"") + name + "\"";
        return "one of " + names;
    }
    static bool read(const nlohmann::json& j, E& out, FieldReader& r) {
        if (j.is_string()) {
            for (auto& [name, value] : EnumNames<E>::values()) {
                // Names must match exactly, including case. If a name is listed twice, the first
                // entry wins.
                if (name == j.get<std::string>()) {
                    out = value;
                    return true;
                }
            }
        }
        r.error("expected " + kind() + ", found " + describeJson(j));
        return false;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string kind() { return "a list of " + FieldCodec<T>::kind(); }
    static bool read(const nlohmann::json& j, std::vector<T>& out, FieldReader& r) {
        if (!j.is_array()) return r.error("expected " + kind() + ", found " + describeJson(j)), false;
        // Sized up front so that each element keeps its index even if an earlier one fails. For a
        // list of integers, [1, "x", 3] becomes 1, 0, 3 and read() returns false.
        std::vector<T> values(j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Puts the index on the reader's path while the element is read. The matching leave()
            // must run after a failure too, which is why the loop notes the failure in `ok` and
            // carries on; this also reports every bad element in one pass.
            r.enter(std::to_string(i));
            // Read into a temporary so that a half-filled record is dropped instead of being
            // stored at this index.
            T element{};
            if (FieldCodec<T>::read(j[i], element, r)) values[i] = std::move(element);
            else ok = false;
            r.leave();
        }
        // The list replaces the old contents even when some elements failed; just a value that
        // isn't a list leaves the field as it was.
        out = std::move(values);
        return ok;
    }
    static void remap(std::vector<T>& values, const HandleRemap& m) {
        for (auto& v : values) FieldCodec<T>::remap(v, m);
    }
    static bool locate(const std::vector<T>& values, const void* handle, std::string& where) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::string inner;
            if (FieldCodec<T>::locate(values[i], handle, inner)) {
                where = "[" + std::to_string(i) + "]" + inner;
                return true;
            }
        }
        return false;
    }
};

// Plain records: a struct with a static reflect(builder).
template <class R>
class RecordBuilder {
public:
    // One field of a record with its type erased. The functions take the record as an argument and
    // capture just the member pointer, so one set of entries serves every instance of R.
    struct Entry {
        std::string name;
        std::string kind;
        std::function<bool(R&, const nlohmann::json&, FieldReader&)> read;
        std::function<void(R&, const HandleRemap&)> remap;
        std::function<bool(const R&, const void*, std::string&)> locate;
    };
    template <class M>
    RecordBuilder& field(std::string name, M R::*member) {
        m_entries.push_back({std::move(name), FieldCodec<M>::kind(),
                             [member](R& rec, const nlohmann::json& j, FieldReader& r) {
                                 return FieldCodec<M>::read(j, rec.*member, r);
                             },
                             [member](R& rec, const HandleRemap& m) { FieldCodec<M>::remap(rec.*member, m); },
                             [member](const R& rec, const void* h, std::string& where) {
                                 return FieldCodec<M>::locate(rec.*member, h, where);
                             }});
        return *this;
    }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

template <class R>
const RecordBuilder<R>& recordFields() {
    // Built on first use and kept until the program ends, so references to its entries stay valid.
    // A record may hold a list of its own type: field() asks for kind(), and the record's kind()
    // doesn't call back into this function while it is being initialised.
    static const RecordBuilder<R> fields = [] {
        RecordBuilder<R> b;
        R::reflect(b);
        return b;
    }();
    return fields;
}

// Chosen for a type whose static reflect() template accepts a RecordBuilder, so a plain struct
// needs no codec of its own.
template <class R>
struct FieldCodec<R, std::void_t<decltype(R::template reflect<RecordBuilder<R>>)>> {
    static std::string kind() { return "a record object"; }
    static bool read(const nlohmann::json& j, R& out, FieldReader& r) {
        if (!j.is_object()) return r.error("expected a record object, found " + describeJson(j)), false;
        bool ok = true;
        const auto& entries = recordFields<R>().entries();
        // Walks the keys in the file, not the declared fields, so a misspelt key is reported and
        // an absent one leaves that member at its current value. Fields are written straight into
        // `out`, and those read before or after a failing one stay changed.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const auto found = std::find_if(entries.begin(), entries.end(),
                                            [&](const auto& e) { return e.name == it.key(); });
            r.enter(it.key());
            if (found == entries.end()) {
                r.error("unknown field \"" + it.key() + "\"");
                ok = false;
            } else if (!found->read(out, it.value(), r)) {
                ok = false;
            }
            r.leave();
        }
        return ok;
    }
    static void remap(R& rec, const HandleRemap& m) {
        for (auto& e : recordFields<R>().entries()) e.remap(rec, m);
    }
    static bool locate(const R& rec, const void* handle, std::string& where) {
        for (auto& e : recordFields<R>().entries()) {
            std::string inner;
            if (e.locate(rec, handle, inner)) {
                where = "." + e.name + inner;
                return true;
            }
        }
        return false;
    }
};

template <class T>
template <class M, class C>
TypeBuilder<T>& TypeBuilder<T>::field(std::string name, M C::*member) {
    // C can differ from T because a pointer to an inherited member has the base class in its type.
    static_assert(std::is_base_of_v<C, T>, "the field must belong to the registered class or a base of it");
    FieldInfo info;
    info.name = std::move(name);
    info.kind = FieldCodec<M>::kind();
    // `owner` must be the address of the T itself, as info.self returns it. A Component address
    // passed as void* could differ from it under multiple inheritance, and the cast back couldn't
    // correct that.
    info.read = [member](void* owner, const nlohmann::json& j, FieldReader& r) {
        return FieldCodec<M>::read(j, static_cast<T*>(owner)->*member, r);
    };
    // Copies the whole member, handles included, so a cloned field refers to the original's
    // targets until remap has run.
    info.copy = [member](void* owner, const void* source) {
        static_cast<T*>(owner)->*member = static_cast<const T*>(source)->*member;
    };
    info.remap = [member](void* owner, const HandleRemap& m) { FieldCodec<M>::remap(static_cast<T*>(owner)->*member, m); };
    info.locate = [member](const void* owner, const void* handle, std::string& where) {
        return FieldCodec<M>::locate(static_cast<const T*>(owner)->*member, handle, where);
    };
    m_info.fields.push_back(std::move(info));
    return *this;
}

// The member type, min and max must all deduce the same M, so a float field needs 0.0f rather than
// 0 as its bound.
template <class T>
template <class M, class C>
TypeBuilder<T>& TypeBuilder<T>::field(std::string name, M C::*member, M min, M max) {
    static_assert(std::is_arithmetic_v<M>, "only number fields have a range");
    // The plain overload supplies copy, remap and locate; just the kind text and the read function
    // are changed afterwards. The reference from back() holds because nothing is added to the list
    // after it.
    field(std::move(name), member);
    FieldInfo& info = m_info.fields.back();
    const std::string range = " from " + nlohmann::json(min).dump() + " to " + nlohmann::json(max).dump();
    info.kind += range;
    info.read = [member, min, max, range](void* owner, const nlohmann::json& j, FieldReader& r) {
        // Read into a local so that an out-of-range number never reaches the component. Both ends
        // are allowed: with a range of 0 to 10, 10 is stored while 11 is refused and the field
        // keeps its value.
        M value{};
        if (!FieldCodec<M>::read(j, value, r)) return false;
        if (value < min || value > max) {
            r.error("expected " + FieldCodec<M>::kind() + range + ", found " + describeJson(j));
            return false;
        }
        static_cast<T*>(owner)->*member = value;
        return true;
    };
    return *this;
}

template <class T>
TypeRegistrar<T>::TypeRegistrar(const char* name, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo info;
    info.name = name;
    info.registered = true;
    info.cppType = typeid(T);
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    // These casts are made while T is known, and they adjust the pointer if Component isn't at the
    // start of T. The results are what the void* parameters of the field functions expect.
    info.self = [](Component* c) -> void* { return static_cast<T*>(c); };
    info.selfConst = [](const Component* c) -> const void* { return static_cast<const T*>(c); };
    // If neither T nor a class between it and Component declares the hook, &T::onFixedUpdate has
    // the type void (Component::*)(). A declaration in T makes it void (T::*)(), so comparing
    // types detects an override without creating an instance. The next two flags work alike.
    info.hasFixedUpdate = !std::is_same_v<decltype(&T::onFixedUpdate), void (Component::*)()>;
    info.hasUpdate = !std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>;
    info.hasLateUpdate = !std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>;
    TypeBuilder<T> builder(info);
    // Must come before the add() below, which moves `info` away; fields described later would miss
    // the registry.
    describe(builder);
    TypeRegistry::add(std::move(info));
}

}  // namespace engine
