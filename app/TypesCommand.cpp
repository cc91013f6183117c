// `velmorra types`: every registered component with its scene fields and the
// methods a scene's listeners may call, as the loader knows them. What the
// docs' field tables are checked against, and a quick answer to "what was
// that field called?" without reading the source.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/core/Reflection.h"

namespace app {

std::string typesListing() {
    std::vector<const engine::TypeInfo*> types;
    for (const engine::TypeInfo* t : engine::TypeRegistry::all())
        if (t->registered) types.push_back(t);
    std::sort(types.begin(), types.end(), [](auto* a, auto* b) { return a->name < b->name; });
    std::string out;
    for (const engine::TypeInfo* type : types) {
        out += type->name;
        if (const engine::TypeInfo* base = type->base()) out += " : " + base->name;
        out += "\n";
        // Inherited fields too, each once, as a scene author writes them.
        type->forEachField([&](const engine::TypeInfo& declaredBy, const engine::FieldInfo& field) {
            out += "  field  " + field.name + "  " + field.kind;
            if (&declaredBy != type) out += "  (from " + declaredBy.name + ")";
            out += "\n";
        });
        for (const engine::MethodInfo& method : type->methods) {
            out += "  method " + method.name;
            if (method.arg != engine::ArgKind::None) out += std::string("(") + engine::argKindName(method.arg) + ")";
            out += "\n";
        }
    }
    return out;
}

int runTypes() {
    std::fputs(typesListing().c_str(), stdout);
    return kExitOk;
}

}  // namespace app
