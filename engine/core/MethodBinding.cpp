/*
 * Turns a listener entry from a scene file into a MethodBinding and later calls the method it
 * names. read finds the target first, because the target's type decides whether the method exists
 * and what kind of argument it takes. Only the method's name is kept, so invoke looks it up again
 * on each call.
 */
#include "engine/core/MethodBinding.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

void MethodBinding::invoke() const {
    Component* component = target.get();
    if (!component) {
        Log::error("MissingReference: the target of listener \"" + method + "\" is not set");
        return;
    }
    const TypeInfo* declaredBy = nullptr;
    const MethodInfo* info = component->type().findMethod(method, &declaredBy);
    if (!info) {
        Log::error(component->typeName() + " on \"" + component->object().path() + "\" has no method \"" + method + "\"");
        return;
    }
    // The method gets the pointer that the declaring type's self returns, since that type need not
    // be the component's own.
    component->world().guarded(component, info->name.c_str(), [&] { info->call(declaredBy->self(component), arg); });
}

void FieldCodec<MethodBinding>::remap(MethodBinding& binding, const HandleRemap& m) {
    FieldCodec<Ref<Component>>::remap(binding.target, m);
}

bool FieldCodec<MethodBinding>::read(const nlohmann::json& j, MethodBinding& out, FieldReader& r) {
    // The order matters: indexing a const JSON object with a missing key is undefined, so contains
    // comes before j["method"].
    if (!j.is_object() || !j.contains("target") || !j.contains("method") || !j["method"].is_string()) {
        r.error("expected " + kind() + ", found " + describeJson(j));
        return false;
    }
    // Without this check a misspelt "args" would pass as a binding with no argument.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "target" && it.key() != "method" && it.key() != "arg") {
            r.enter(it.key());
            r.error("unknown key " + quoteText(it.key()) + " in a method binding");
            r.leave();
            return false;
        }
    }
    r.enter("target");
    Component* target = j["target"].is_string() ? r.component(j["target"].get<std::string>()) : nullptr;
    if (!j["target"].is_string()) r.error("expected a component reference \"@id:Type\", found " + describeJson(j["target"]));
    r.leave();
    if (!target) return false;
    // out is changed from here on, even if a later check makes read fail.
    out.target = Ref<Component>(target);
    out.method = j["method"].get<std::string>();

    const MethodInfo* method = target->type().findMethod(out.method);
    if (!method) {
        r.enter("method");
        r.error(target->typeName() + " has no method " + quoteText(out.method));
        r.leave();
        return false;
    }
    // Clears what an earlier read left. If the file gives no arg, the binding is still accepted
    // and keeps MethodArg's default values, with the kind the method expects.
    out.arg = MethodArg{};
    out.arg.kind = method->arg;
    if (!j.contains("arg")) return true;
    const auto& a = j["arg"];
    r.enter("arg");
    bool ok = true;
    switch (method->arg) {
        case ArgKind::None:
            r.error("method \"" + out.method + "\" takes no argument");
            ok = false;
            break;
        case ArgKind::Int: ok = FieldCodec<int>::read(a, out.arg.intValue, r); break;
        case ArgKind::Float: ok = FieldCodec<float>::read(a, out.arg.floatValue, r); break;
        case ArgKind::String: ok = FieldCodec<std::string>::read(a, out.arg.stringValue, r); break;
        case ArgKind::Object: ok = FieldCodec<ObjectRef>::read(a, out.arg.objectValue, r); break;
    }
    r.leave();
    return ok;
}

}  // namespace engine
