/*
 * Turns an animator JSON file into tables of parameters, layers, states and transitions that refer
 * to each other by index instead of name. readFile opens the file through an AssetFileReader and
 * hands the document to ControllerParser, which fills the controller's vectors in place and
 * reports problems to the reader. Parameters must be read before layers, and a layer's states
 * before its transitions, because names are looked up in what has been read so far. A controller
 * is returned only if the reader is ok at the end. The folder check registered for "animators"
 * runs the same path and keeps just the errors.
 */
#include "engine/anim/AnimatorController.h"

#include <set>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/AssetFiles.h"

namespace engine {

const char* animatorParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Spells the types as animatorParameterTypeName does, so error messages use the file's own words.
// The specialisation has to stay above the parser: C++ wants it declared before a use that would
// instantiate the general template.
template <>
struct EnumNames<AnimatorParameterType> {
    static const std::vector<std::pair<std::string, AnimatorParameterType>>& values() {
        static const std::vector<std::pair<std::string, AnimatorParameterType>> names = {
            {"bool", AnimatorParameterType::Bool},
            {"int", AnimatorParameterType::Int},
            {"float", AnimatorParameterType::Float},
            {"trigger", AnimatorParameterType::Trigger}};
        return names;
    }
};

AnimatorController::AnimatorController(std::string path, bool placeholder)
    : m_path(std::move(path)), m_placeholder(placeholder) {}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// The range check comes first, so a layer of -1 or one past the end gives -1 instead of reading
// outside the vector.
int AnimatorController::stateIndex(int layer, std::string_view name) const {
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return -1;
    const auto& states = m_layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::layerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// Walks one animator file, collecting every problem before giving up.
class ControllerParser {
public:
    ControllerParser(AssetFileReader& reader, std::vector<AnimatorParameterDef>& params,
                     std::vector<AnimatorLayerDef>& layers)
        : r(reader), m_params(params), m_layers(layers) {}

    // A stray top-level key or a wrong kind ends the parse at once. Past that, a problem in one
    // entry does not stop its siblings from being read.
    void parse(const nlohmann::json& doc) {
        if (!r.expectObject(doc, {"kind", "parameters", "layers", "comment"}) || !r.expectKind(doc, "animator")) return;
        if (auto it = doc.find("parameters"); it != doc.end()) parameters(*it);
        auto layersIt = doc.find("layers");
        if (layersIt == doc.end() || !layersIt->is_array() || layersIt->empty()) {
            // Steps into "layers" only when the key exists. If it is absent, the error points at
            // the document itself and not at a place the file does not have.
            if (layersIt != doc.end()) r.enter("layers");
            r.error("needs \"layers\": a list of at least one layer");
            if (layersIt != doc.end()) r.leave();
            return;
        }
        r.enter("layers");
        std::set<std::string> names;
        for (std::size_t i = 0; i < layersIt->size(); ++i) {
            r.enter(std::to_string(i));
            layer((*layersIt)[i], names);
            r.leave();
        }
        r.leave();
    }

private:
    void parameters(const nlohmann::json& list) {
        r.enter("parameters");
        if (!list.is_array()) {
            r.error("expected a list of parameters, found " + describeJson(list));
            r.leave();
            return;
        }
        std::set<std::string> names;
        for (std::size_t i = 0; i < list.size(); ++i) {
            r.enter(std::to_string(i));
            const auto& p = list[i];
            AnimatorParameterDef def;
            // An entry that fails one of these steps is not added, so a condition naming it is
            // reported too, unless another entry has the same name.
            if (r.expectObject(p, {"name", "type", "default"}) && r.read(p, "name", def.name, true) &&
                r.read(p, "type", def.type, true)) {
                // The empty test comes first, so a blank name is not put in the set. With "speed"
                // listed twice, insert().second is false for the second entry, which gets the
                // error but is still added below.
                if (def.name.empty() || !names.insert(def.name).second) {
                    r.enter("name");
                    r.error(def.name.empty() ? "a parameter needs a name"
                                             : "a second parameter named \"" + def.name + "\"");
                    r.leave();
                }
                if (auto d = p.find("default"); d != p.end()) defaultValue(*d, def);
                m_params.push_back(def);
            }
            r.leave();
        }
        r.leave();
    }

    // Puts the default in the one float slot the types share: true becomes 1, false 0, an int 3
    // becomes 3.0. Bools and ints are decoded into a local of their own type first, and if that
    // fails the slot keeps its 0.
    void defaultValue(const nlohmann::json& value, AnimatorParameterDef& def) {
        r.enter("default");
        switch (def.type) {
            case AnimatorParameterType::Bool: {
                bool b = false;
                if (FieldCodec<bool>::read(value, b, r)) def.defaultValue = b ? 1.0f : 0.0f;
                break;
            }
            case AnimatorParameterType::Int: {
                int n = 0;
                if (FieldCodec<int>::read(value, n, r)) def.defaultValue = static_cast<float>(n);
                break;
            }
            case AnimatorParameterType::Float: FieldCodec<float>::read(value, def.defaultValue, r); break;
            case AnimatorParameterType::Trigger: r.error("a trigger has no default: it starts unset"); break;
        }
        r.leave();
    }

    void layer(const nlohmann::json& l, std::set<std::string>& layerNames) {
        AnimatorLayerDef def;
        if (!r.expectObject(l, {"name", "weight", "default", "states", "transitions"})) return;
        r.read(l, "name", def.name, true);
        if (!def.name.empty() && !layerNames.insert(def.name).second) {
            r.enter("name");
            r.error("a second layer named \"" + def.name + "\"");
            r.leave();
        }
        if (r.read(l, "weight", def.weight) && (def.weight < 0.0f || def.weight > 1.0f)) {
            r.enter("weight");
            r.error("expected a weight between 0 and 1");
            r.leave();
        }
        auto statesIt = l.find("states");
        if (statesIt == l.end() || !statesIt->is_array() || statesIt->empty()) {
            r.error("a layer needs \"states\": a list of at least one state");
            m_layers.push_back(std::move(def));
            return;
        }
        r.enter("states");
        std::set<std::string> names;
        for (std::size_t i = 0; i < statesIt->size(); ++i) {
            r.enter(std::to_string(i));
            const auto& s = (*statesIt)[i];
            AnimatorStateDef state;
            if (r.expectObject(s, {"name", "clip", "speed"}) && r.read(s, "name", state.name, true)) {
                if (state.name.empty() || !names.insert(state.name).second) {
                    r.enter("name");
                    r.error(state.name.empty() ? "a state needs a name" : "a second state named \"" + state.name + "\"");
                    r.leave();
                }
                // Read as a clip asset reference, but only the path is kept. The state's clip
                // pointer is still null when parsing ends.
                AnimationClipAsset clip;
                if (r.read(s, "clip", clip)) state.clipPath = clip.path;
                r.read(s, "speed", state.speed);
            }
            // Added even when its fields were wrong, so a state's index stays equal to its
            // position in the file's list.
            def.states.push_back(std::move(state));
            r.leave();
        }
        r.leave();

        // Without a "default" key the first state is the default. With states idle, walk and run,
        // "default": "run" gives 2. An unknown name is reported and the index put back to 0, so
        // that it does not stay at -1.
        def.defaultState = 0;
        if (auto d = l.find("default"); d != l.end()) {
            std::string name;
            if (r.read(l, "default", name)) {
                def.defaultState = stateIn(def, name);
                if (def.defaultState < 0) {
                    r.enter("default");
                    r.error("no state \"" + name + "\" in this layer");
                    r.leave();
                    def.defaultState = 0;
                }
            }
        }
        if (auto t = l.find("transitions"); t != l.end()) transitions(*t, def);
        m_layers.push_back(std::move(def));
    }

    // Searches the layer still being built. It is not in m_layers yet, so a lookup by layer index
    // could not reach it.
    static int stateIn(const AnimatorLayerDef& layer, const std::string& name) {
        for (std::size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return static_cast<int>(i);
        return -1;
    }

    int parameterIndex(const std::string& name) const {
        for (std::size_t i = 0; i < m_params.size(); ++i)
            if (m_params[i].name == name) return static_cast<int>(i);
        return -1;
    }

    void transitions(const nlohmann::json& list, AnimatorLayerDef& layer) {
        r.enter("transitions");
        if (!list.is_array()) {
            r.error("expected a list of transitions, found " + describeJson(list));
            r.leave();
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            r.enter(std::to_string(i));
            const auto& t = list[i];
            AnimatorTransitionDef def;
            if (r.expectObject(t, {"from", "to", "when", "duration", "exitTime", "canTransitionToSelf"})) {
                std::string from, to;
                // def.from starts as kAnyState, so "*" needs no lookup. A failed stateIn also
                // gives -1, the same number as kAnyState; the error below is what keeps a misspelt
                // state from passing as "any state".
                if (r.read(t, "from", from, true) && from != "*") {
                    def.from = stateIn(layer, from);
                    if (def.from < 0) {
                        r.enter("from");
                        r.error("no state \"" + from + "\" in this layer (\"*\" means any state)");
                        r.leave();
                    }
                }
                if (r.read(t, "to", to, true)) {
                    def.to = stateIn(layer, to);
                    if (def.to < 0) {
                        r.enter("to");
                        r.error("no state \"" + to + "\" in this layer");
                        r.leave();
                    }
                }
                if (r.read(t, "duration", def.duration) && def.duration < 0.0f) {
                    r.enter("duration");
                    r.error("expected a duration of 0 seconds or more");
                    r.leave();
                }
                // The field's default is -1, meaning no exit time, so the range check runs only
                // when the key is present. A written -1 is refused: to have no exit time, leave
                // the key out.
                if (t.contains("exitTime") && r.read(t, "exitTime", def.exitTime) && def.exitTime < 0.0f) {
                    r.enter("exitTime");
                    r.error("expected a normalised time of 0 or more");
                    r.leave();
                }
                r.read(t, "canTransitionToSelf", def.canTransitionToSelf);
                if (auto w = t.find("when"); w != t.end()) conditions(*w, def);
                // A transition with just "from" and "to" has no conditions and an exitTime of -1,
                // so it is reported; adding "exitTime": 0.9 is enough to pass. Testing for the
                // "when" key itself keeps a list whose conditions already failed from getting this
                // second error.
                if (def.conditions.empty() && def.exitTime < 0.0f && !t.contains("when")) {
                    r.error("a transition needs conditions (\"when\") or an \"exitTime\"");
                }
                layer.transitions.push_back(std::move(def));
            }
            r.leave();
        }
        r.leave();
    }

    void conditions(const nlohmann::json& list, AnimatorTransitionDef& transition) {
        r.enter("when");
        if (!list.is_array()) {
            r.error("expected a list of conditions, found " + describeJson(list));
            r.leave();
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            r.enter(std::to_string(i));
            condition(list[i], transition);
            r.leave();
        }
        r.leave();
    }

    // Turns one test into an index, an operation and a threshold. If "speed" is a float at index
    // 1, {"param": "speed", "greater": 0.5} becomes parameter 1, Greater, 0.5. A condition with a
    // problem is reported and left out, so the list does not hold half-read ones.
    void condition(const nlohmann::json& c, AnimatorTransitionDef& transition) {
        if (!r.expectObject(c, {"param", "is", "greater", "less", "equals", "notEquals"})) return;
        std::string name;
        if (!r.read(c, "param", name, true)) return;
        AnimatorCondition cond;
        cond.parameter = parameterIndex(name);
        if (cond.parameter < 0) {
            r.enter("param");
            r.error("no parameter \"" + name + "\" in this animator's \"parameters\"");
            r.leave();
            return;
        }
        const auto type = m_params[static_cast<std::size_t>(cond.parameter)].type;
        const char* ops[] = {"is", "greater", "less", "equals", "notEquals"};
        const char* op = nullptr;
        for (const char* candidate : ops) {
            if (!c.contains(candidate)) continue;
            if (op) {
                r.error(std::string("a condition tests one thing; found both \"") + op + "\" and \"" + candidate + "\"");
                return;
            }
            op = candidate;
        }
        const std::string typeName = animatorParameterTypeName(type);
        // Returns void, which is why the cases below can write "return wrong(...)" to report and
        // leave in one step.
        auto wrong = [&](const std::string& expected) {
            r.error("parameter \"" + name + "\" is a " + typeName + ": " + expected);
        };
        switch (type) {
            case AnimatorParameterType::Trigger:
                if (op) return wrong("a trigger condition is just {\"param\": \"" + name + "\"}");
                cond.op = ConditionOp::TriggerSet;
                break;
            case AnimatorParameterType::Bool: {
                // The order of the two tests matters: op is null when no operator was given, and a
                // std::string must not be built from null.
                if (!op || std::string(op) != "is") return wrong("test it with \"is\": true or false");
                bool value = true;
                if (!r.read(c, "is", value)) return;
                cond.op = value ? ConditionOp::IsTrue : ConditionOp::IsFalse;
                break;
            }
            case AnimatorParameterType::Int:
            case AnimatorParameterType::Float: {
                // A null op becomes an empty string, so giving no operator ends in the same error
                // as "is". A std::string also makes == compare text and not pointers. Exact tests
                // are for ints only: "equals" on a float parameter is refused.
                const std::string o = op ? op : "";
                const bool intOnly = o == "equals" || o == "notEquals";
                if (o.empty() || o == "is" || (intOnly && type == AnimatorParameterType::Float))
                    return wrong(type == AnimatorParameterType::Int
                                     ? "test it with \"greater\", \"less\", \"equals\" or \"notEquals\""
                                     : "test it with \"greater\" or \"less\"");
                if (!r.read(c, op, cond.threshold)) return;
                cond.op = o == "greater" ? ConditionOp::Greater
                          : o == "less"  ? ConditionOp::Less
                          : o == "equals" ? ConditionOp::Equals
                                          : ConditionOp::NotEquals;
                break;
            }
        }
        transition.conditions.push_back(cond);
    }

    AssetFileReader& r;
    std::vector<AnimatorParameterDef>& m_params;
    std::vector<AnimatorLayerDef>& m_layers;
};

}  // namespace

// The file argument is what gets opened, path becomes the controller's own path, and displayName
// labels the errors.
std::optional<AnimatorController> AnimatorController::readFile(const std::filesystem::path& file, std::string path,
                                                               const std::string& displayName,
                                                               const AssetRegistry& assets,
                                                               std::vector<LoadError>& errors) {
    AssetFileReader reader(displayName, assets);
    AnimatorController controller(std::move(path));
    if (auto doc = reader.parse(file)) {
        ControllerParser parser(reader, controller.m_parameters, controller.m_layers);
        parser.parse(*doc);
    }
    // Copied before the ok() test, so the caller also gets the problems of a failed read,
    // including a document that could not be parsed at all. Appending lets one vector collect
    // errors from several files.
    errors.insert(errors.end(), reader.errors().begin(), reader.errors().end());
    if (!reader.ok()) return std::nullopt;
    return controller;
}

namespace {
// Registered during static initialisation; the bool gives the call a place to run outside a
// function. The controller is thrown away and only its errors are returned. "guard.json" is read
// under the path "guard", without any subfolder, while messages carry the whole file path.
const bool g_checkRegistered = registerAssetFolderCheck(
    "animators", ".json", [](const std::filesystem::path& file, const AssetRegistry& assets) {
        std::vector<LoadError> errors;
        AnimatorController::readFile(file, file.stem().string(), file.string(), assets, errors);
        return errors;
    });
}  // namespace

}  // namespace engine
