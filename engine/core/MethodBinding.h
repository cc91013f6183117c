#pragma once
// A method of a component named in a scene file with an optional argument:
// the scene-bound listeners of buttons and of press and release events.
//   {"target": "@level:GameManager", "method": "InfoOK"}
//   {"target": "@menu:MenuScript", "method": "OpenLevel", "arg": 3}

#include <string>

#include "engine/core/Reflection.h"

namespace engine {

struct MethodBinding {
    Ref<Component> target;
    std::string method;
    MethodArg arg;

    // Calls the method through the registration block, guarded like any
    // other callback; an unset target is a logged missing reference.
    void invoke() const;
};

template <>
struct FieldCodec<MethodBinding> {
    static std::string kind() { return "a method binding {\"target\": \"@id:Type\", \"method\": \"Name\", \"arg\": ...}"; }
    static bool read(const nlohmann::json& j, MethodBinding& out, FieldReader& r);
    static void remap(MethodBinding& binding, const HandleRemap& m);
    static bool locate(const MethodBinding& binding, const void* handle, std::string& where) {
        if (&binding.target != handle) return false;
        where = ".target";
        return true;
    }
};

}  // namespace engine
