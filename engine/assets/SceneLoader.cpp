/*
 * Builds world objects from scene, fragment and template JSON in two passes, and checks such files
 * and data files without keeping the objects. The first pass creates detached objects, enters
 * their ids in scopes and queues component fields; the second, resolve(), reads the queue, when
 * every id is known. One Build carries the errors, limits and stacks through nested includes and
 * templates, and a single error means that its objects are discarded. loadScene first streams the
 * file, freeing JSON as it goes, and on anything unexpected starts again from the whole document
 * to get the final messages.
 */
#include "engine/assets/SceneLoader.h"

#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/DataAsset.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

// An empty pointer stands for the file as a whole and is left out: {"a.json", "/kind", "wrong"}
// gives "a.json: /kind: wrong", and without the pointer "a.json: wrong".
std::string LoadError::text() const {
    std::string out = file;
    if (!pointer.empty()) out += ": " + pointer;
    return out + ": " + message;
}

// Needed because a key may itself hold a slash: the override id "car/door" becomes "car~1door" and
// stays one step of the pointer. Going through the characters once means that a '~' written here
// is not escaped again.
std::string jsonPointerToken(std::string_view token) {
    std::string out;
    out.reserve(token.size());
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

namespace {

// Leaves out '/' and ':' in particular: buildInstance joins ids with '/', and a component
// reference is split at its ':'.
bool validId(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// The list under "objects", by reference: the loader keeps pointers into the document until it is done.
const json& objectsOf(const json& document) {
    // Static because a reference to it is returned. A missing list reads as an empty one, while a
    // value of the wrong type is passed on for buildList to report.
    static const json empty = json::array();
    auto it = document.find("objects");
    return it == document.end() ? empty : *it;
}

// Returns string literals, so the result outlives the document. Missing, mistyped and unknown
// kinds all give "". Callers must compare the text, not the pointers.
const char* kindOf(const json& document) {
    if (!document.is_object() || !document.contains("kind") || !document["kind"].is_string()) return "";
    const auto& k = document["kind"].get_ref<const std::string&>();
    if (k == "scene") return "scene";
    if (k == "fragment") return "fragment";
    if (k == "template") return "template";
    if (k == "data") return "data";
    return "";
}

}  // namespace

namespace {
// Created on first use, so that static registrars in other .cpp files can run in any order. One
// type may have several checks; they run in the order of registration.
std::vector<std::pair<std::string, ComponentCheck>>& componentChecks() {
    static std::vector<std::pair<std::string, ComponentCheck>> checks;
    return checks;
}
}  // namespace

bool registerComponentCheck(std::string typeName, ComponentCheck check) {
    componentChecks().emplace_back(std::move(typeName), std::move(check));
    return true;
}

// One build: the objects made so far, the id scopes, and the fields and
// overrides that are read once every object exists (so references may point forward).
class SceneLoader::Build final : public FieldReader {
public:
    using Scope = std::unordered_map<std::string, Object*>;

    Build(SceneLoader& loader, std::vector<LoadError>& errors) : m_loader(loader), m_errors(errors) {}

    std::vector<Object*> created;  // roots of everything built, for discarding on failure
    std::vector<std::string> includedFragments;

    // A deque that grows at the end leaves its elements in place, so the Scope references held by
    // callers and the pointers in m_pendingFields stay valid when nested templates add scopes.
    Scope& newScope() { return m_scopes.emplace_back(); }

    void buildList(const json& list, const std::string& file, const std::string& pointer, Scope& scope,
                   Object* parent, std::vector<Object*>* roots) {
        if (!list.is_array()) {
            addError(file, pointer, "expected a list of objects, found " + describeJson(list));
            return;
        }
        // Stops as soon as a limit is crossed, so that the one error about it is not followed by
        // more from the rest of the list.
        for (std::size_t i = 0; i < list.size() && !m_overLimit; ++i)
            buildElement(list[i], file, pointer + "/" + std::to_string(i), scope, parent, roots);
    }

    // One entry of a list of objects: an object, a template instance or an include.
    void buildElement(const json& node, const std::string& file, const std::string& at, Scope& scope, Object* parent,
                      std::vector<Object*>* roots) {
        if (m_overLimit) return;
        if (node.is_object() && node.contains("include")) {
            buildInclude(node, file, at, scope, parent, roots);
            return;
        }
        Object* object = buildObject(node, file, at, scope, parent);
        // An object with a parent is reached through that parent, so only parentless ones are
        // listed. An include passes `roots` on, which makes the top objects of its fragment roots
        // of the scene.
        if (object && !parent && roots) roots->push_back(object);
    }

    bool overLimit() const { return m_overLimit; }

    // Whether a value holds a reference to an object ("@id" or "@id:Type")
    // anywhere inside it, which can only be read once every object exists.
    static bool mentionsReference(const json& value) {
        switch (value.type()) {
            case json::value_t::string: {
                // Looks only at the first character: "@door" counts, "a@b" does not. Ordinary text
                // that happens to begin with '@' counts too, which costs nothing but the wait for
                // the second pass.
                const auto& text = value.get_ref<const std::string&>();
                return !text.empty() && text[0] == '@';
            }
            case json::value_t::array:
            case json::value_t::object:
                // Iterating over an object visits its values, so keys are not looked at.
                for (const auto& item : value)
                    if (mentionsReference(item)) return true;
                return false;
            default: return false;
        }
    }

    // Pass 2: fields, then overrides. Returns false when anything failed.
    void resolve() {
        // The queue is read in the order it was filled. buildInstance queues its overrides after
        // the template's own components, so an override is read later and wins, and an outer
        // instance's override wins over an inner one's.
        for (auto& p : m_pendingFields) {
            readComponentFields(p);
            if (p.release) {
                // Freed while they are still in the cache, not all together at the end.
                const_cast<json&>(*p.fields) = nullptr;
                // Set only on the last waiting entry of a list, since the fields of the entries
                // before it lie inside that list.
                if (p.releaseList) *p.releaseList = nullptr;
                // Swapping with an empty string gives the memory back, which clear() need not do.
                if (!m_loader.m_checking) std::string().swap(p.pointer);  // checks name the place
            }
        }
        // Runs only without errors, so a check sees components whose fields have all been read,
        // and before the queue is cleared, because it walks the same entries.
        if (m_loader.m_checking && m_errors.empty()) runComponentChecks();
        m_pendingFields.clear();
    }

    void runComponentChecks() {
        std::vector<std::string> problems;
        for (auto& p : m_pendingFields) {
            // Entries of overrides are passed over: a component is checked once, with its
            // overrides already applied, and a problem is reported where the component is
            // declared.
            if (!p.skipType) continue;
            for (const auto& [typeName, check] : componentChecks()) {
                const TypeInfo* wanted = TypeRegistry::find(typeName);
                // A check registered for a base type also runs on the types derived from it. A
                // check whose type name is not in the registry is skipped.
                if (!wanted || !p.component->type().isA(*wanted)) continue;
                problems.clear();
                check(*p.component, m_loader.m_assets, problems);
                for (const auto& problem : problems) addError(*p.file, p.pointer, problem);
            }
        }
    }

    bool failed() const { return !m_errors.empty(); }

    // FieldReader
    void error(const std::string& message) override {
        addError(m_file ? *m_file : std::string(), currentPointer(), message);
    }
    // Escaped on the way in, so currentPointer() can join the tokens as they are.
    void enter(const std::string& token) override { m_path.push_back(jsonPointerToken(token)); }
    void leave() override { m_path.pop_back(); }
    ObjectRef object(std::string_view reference) override {
        Object* o = lookupObject(reference);
        // An empty reference is returned only after lookupObject has recorded the error, so
        // callers need not report it again.
        return o ? o->ref() : ObjectRef();
    }
    Component* component(std::string_view reference) override {
        // Splits "@car/door:Door" into the object reference "@car/door" and the type "Door". The
        // object part keeps its '@', which lookupObject expects.
        const auto colon = reference.rfind(':');
        if (reference.empty() || reference[0] != '@' || colon == std::string_view::npos) {
            error("expected a component reference \"@id:Type\", found " + quoteText(std::string(reference)));
            return nullptr;
        }
        Object* o = lookupObject(reference.substr(0, colon));
        if (!o) return nullptr;
        const std::string typeName(reference.substr(colon + 1));
        const TypeInfo* wanted = TypeRegistry::find(typeName);
        if (!wanted) {
            error("unknown component type " + quoteText(typeName) + " in " + quoteText(std::string(reference)));
            return nullptr;
        }
        // Accepts a derived type, so a reference may name a base class. When several components
        // match, the first in the object's list is taken.
        for (auto& c : o->components())
            if (c->type().isA(*wanted)) return c.get();
        error("object " + quoteText(std::string(reference.substr(1, colon - 1))) + " has no " + typeName + " component");
        return nullptr;
    }
    bool assetExists(int kind, const std::string& path) override {
        return m_loader.m_assets.exists(static_cast<AssetKind>(kind), path);
    }

    Object* buildTemplateFile(const fs::path& path, const std::string& displayName, Scope& scope) {
        // The stack holds only the templates being built at this moment, from the outermost
        // inwards. The same template used twice side by side is therefore fine, and only one that
        // comes up again inside itself is refused, directly or through others.
        if (std::find(m_templateStack.begin(), m_templateStack.end(), path) != m_templateStack.end()) {
            addError(path.string(), "", "template " + quoteText(displayName) + " includes itself");
            return nullptr;
        }
        const json* document = m_loader.cached(path, m_errors);
        if (!document) return nullptr;
        const std::string file = path.string();
        if (std::string(kindOf(*document)) != "template") {
            addError(file, "/kind", "expected \"template\"");
            return nullptr;
        }
        if (!checkKeys(*document, {"kind", "root", "comment"}, file, "")) return nullptr;
        if (!document->contains("root")) {
            addError(file, "", "a template needs a \"root\" object");
            return nullptr;
        }
        // From here to the pop_back there must be no early return: an entry left behind would make
        // the next use of this template look like a cycle, and m_consume would stay off.
        m_templateStack.push_back(path);
        const bool consume = std::exchange(m_consume, false);  // cached: other instances read it again
        // Without a parent the root lands in `created`; buildInstance takes it out again when it
        // puts the instance in its place. The root node may itself be a template instance.
        Object* root = buildObject((*document)["root"], file, "/root", scope, nullptr);
        m_consume = consume;
        m_templateStack.pop_back();
        return root;
    }

    void addError(const std::string& file, const std::string& pointer, const std::string& message) {
        m_errors.push_back({file, pointer, message});
    }

private:
    // One component entry, or one override of a component, whose fields wait for resolve(). It
    // holds pointers only, so what they refer to must stay in place until then: the document or
    // kept list, the file name and the scope.
    struct PendingFields {
        Component* component;
        const json* fields;  // an object whose keys are field names
        const std::string* file;
        std::string pointer;
        Scope* scope;
        bool skipType;  // a component entry: "type" and "enabled" are not fields; an override: only "enabled"
        bool release;   // the fields belong to the consumed scene: freed once read
        json* releaseList = nullptr;  // and with them the kept list they were the last of
    };

    // File names outlive the functions that read them: pending fields point at them.
    const std::string& keepFileName(const std::string& file) { return *m_fileNames.insert(file).first; }

    // One more include or template instance; false (with the error, once) past the limit.
    bool expand(const std::string& file, const std::string& pointer) {
        // Counts expansions in total, not their depth, because nesting multiplies: three levels of
        // templates with ten instances each already make 10 + 100 + 1000 = 1110. Exactly
        // kMaxExpansions are allowed, and the next one sets m_overLimit, which ends the whole
        // build.
        if (m_overLimit) return false;
        if (++m_expansions <= SceneLoader::kMaxExpansions) return true;
        m_overLimit = true;
        addError(file, pointer, "the scene expands to more than " + std::to_string(SceneLoader::kMaxExpansions) +
                                    " includes and template instances");
        return false;
    }

    // The JSON pointer of the value being read, worked out only for a message:
    // reading ten thousand objects builds no pointer text unless one is wrong.
    std::string currentPointer() const {
        // With the prefix "/objects/3/components/0", the token "speed" and the path {"x"} this
        // gives "/objects/3/components/0/speed/x". Only the token still needs escaping; prefix and
        // path already are escaped.
        std::string out;
        if (m_basePrefix) {
            out = *m_basePrefix;
            out += '/';
            out += jsonPointerToken(m_baseToken);
        }
        for (auto& t : m_path) out += "/" + t;
        return out;
    }
    // Reading starts at `prefix` + "/" + `token` (unescaped) in `file`.
    void readAt(const std::string& file, const std::string& prefix, std::string_view token) {
        // Keeps addresses and a view instead of copies, so all three arguments must live until the
        // value has been read. Clearing the path starts the new value without tokens from the one
        // before.
        m_file = &file;
        m_basePrefix = &prefix;
        m_baseToken = token;
        m_path.clear();
    }

    // Searches the scope that readComponentFields has set, so it works only while component fields
    // are being read. On failure the error is recorded at the current place and null returned.
    Object* lookupObject(std::string_view reference) {
        // A lone "@" is refused here as well, being shorter than two characters.
        if (reference.size() < 2 || reference[0] != '@') {
            error("expected an object reference \"@id\", found " + quoteText(std::string(reference)));
            return nullptr;
        }
        const std::string id(reference.substr(1));
        auto it = m_scope->find(id);
        if (it == m_scope->end()) {
            error("no object with id " + quoteText(id));
            return nullptr;
        }
        return it->second;
    }

    // Reports each unknown key instead of stopping at the first, so one run shows them all. On
    // false the callers leave the node unread. The values' types are not looked at.
    bool checkKeys(const json& node, std::initializer_list<const char*> allowed, const std::string& file,
                   const std::string& pointer) {
        if (!node.is_object()) {
            addError(file, pointer, "expected an object, found " + describeJson(node));
            return false;
        }
        bool ok = true;
        for (auto it = node.begin(); it != node.end(); ++it) {
            bool known = false;
            for (const char* a : allowed) known = known || it.key() == a;
            if (!known) {
                addError(file, pointer + "/" + jsonPointerToken(it.key()), "unknown key " + quoteText(it.key()));
                ok = false;
            }
        }
        return ok;
    }

    // A missing key is a success that leaves `out` alone. Callers therefore fill `out` with the
    // present value first and can set it again without harm.
    template <class T>
    bool readValue(const json& node, const char* key, T& out, const std::string& file, const std::string& pointer) {
        auto it = node.find(key);
        if (it == node.end()) return true;
        readAt(file, pointer, key);
        return FieldCodec<T>::read(*it, out, *this);
    }

    void readTransform(const json& node, Object& object, const std::string& file, const std::string& pointer) {
        if (!checkKeys(node, {"position", "rotation", "scale"}, file, pointer)) return;
        // Starting from the present values means that an override with only a "position" keeps the
        // template's rotation and scale.
        glm::vec3 position = object.transform().localPosition();
        glm::quat rotation = object.transform().localRotation();
        glm::vec3 scale = object.transform().localScale();
        if (readValue(node, "position", position, file, pointer)) object.transform().setLocalPosition(position);
        if (readValue(node, "rotation", rotation, file, pointer)) object.transform().setLocalRotation(rotation);
        if (readValue(node, "scale", scale, file, pointer)) object.transform().setLocalScale(scale);
    }

    // Name, tag, active and transform, shared by objects and template instances.
    void readCommon(const json& node, Object& object, const std::string& file, const std::string& pointer) {
        // For an instance or an override these are the template's values, so a node that gives
        // only a "tag" keeps the name and the active state.
        std::string name = object.name(), tag = object.tag();
        bool active = object.activeSelf();
        if (readValue(node, "name", name, file, pointer)) object.setName(name);
        if (readValue(node, "tag", tag, file, pointer)) object.setTag(tag);
        if (readValue(node, "active", active, file, pointer)) object.setActive(active);
        if (auto it = node.find("transform"); it != node.end()) readTransform(*it, object, file, pointer + "/transform");
    }

    // An id is optional: without one the result is true and `idOut` stays as it was. False means
    // that an error has been recorded.
    bool registerId(const json& node, Object& object, const std::string& file, const std::string& pointer,
                    Scope& scope, std::string* idOut) {
        auto it = node.find("id");
        if (it == node.end()) return true;
        if (!it->is_string() || !validId(it->get_ref<const std::string&>())) {
            addError(file, pointer + "/id", "expected an id of letters, digits, '_', '-' or '.', found " +
                                                describeJson(*it));
            return false;
        }
        const std::string& id = it->get_ref<const std::string&>();
        // emplace does not replace, so the first object keeps the id and the later one gets the
        // error.
        if (!scope.emplace(id, &object).second) {
            addError(file, pointer + "/id", "duplicate id " + quoteText(id));
            return false;
        }
        if (idOut) *idOut = id;
        return true;
    }

    Object* buildObject(const json& node, const std::string& file, const std::string& pointer, Scope& scope,
                        Object* parent) {
        // The "template" key alone tells an instance from a plain object. A node that is not a
        // JSON object goes on to buildPlainObject, whose checkKeys reports it.
        if (node.is_object() && node.contains("template")) return buildInstance(node, file, pointer, scope, parent);
        Object* object = buildPlainObject(node, file, pointer, scope, parent);
        // A plain object of the scene being consumed is done with: freed now, while
        // it is still in the cache, instead of with the whole document at the end.
        if (m_consume) const_cast<json&>(node) = nullptr;
        return object;
    }

    Object* buildPlainObject(const json& node, const std::string& file, const std::string& pointer, Scope& scope,
                             Object* parent) {
        if (!checkKeys(node, {"id", "name", "tag", "active", "transform", "components", "children", "comment"}, file,
                       pointer))
            return nullptr;
        if (!node.contains("name")) {
            addError(file, pointer, "an object needs a \"name\"");
            return nullptr;
        }
        // m_depth is 0 for a root, so kMaxObjectDepth levels are allowed and one more is refused.
        // This also bounds the recursion through buildList and buildElement, which goes deeper
        // with each level of children.
        if (m_depth >= SceneLoader::kMaxObjectDepth) {
            addError(file, pointer, "objects nested deeper than " + std::to_string(SceneLoader::kMaxObjectDepth) +
                                        " levels");
            return nullptr;
        }
        if (m_overLimit) return nullptr;
        // Counts plain objects wherever they come from, since the contents of templates and
        // fragments are built here too. Exactly kMaxObjects are allowed.
        if (++m_objects > SceneLoader::kMaxObjects) {
            m_overLimit = true;
            addError(file, pointer, "the scene builds more than " + std::to_string(SceneLoader::kMaxObjects) +
                                        " objects");
            return nullptr;
        }
        Object& object = m_loader.m_world.createDetachedObject("");
        // Either attached or listed, not both: discarding after a failure goes through `created`,
        // which holds the tops of the trees.
        if (parent) m_loader.m_world.attach(object, parent);
        else created.push_back(&object);
        // The result is not needed: a bad id is already recorded as an error and fails the build,
        // and going on finds the other mistakes in this object. Registering before the children
        // are built makes a duplicate show up at the later place in the file.
        registerId(node, object, file, pointer, scope, nullptr);
        readCommon(node, object, file, pointer);

        if (auto found = node.find("components"); found != node.end()) {
            const json* kept = &*found;
            if (m_consume) {
                // The fields are read once every object exists, so the components outlive their object's node.
                m_keptComponents.push_back(std::move(const_cast<json&>(*found)));
                // A deque leaves its elements in place as it grows, so this pointer and the
                // pending entries that point into the list stay valid when later objects add
                // theirs.
                kept = &m_keptComponents.back();
            }
            const json& list = *kept;
            if (!list.is_array()) {
                addError(file, pointer + "/components", "expected a list of components, found " + describeJson(list));
            } else {
                // Remembered so that it can be told after the loop whether any component of this
                // list is still waiting.
                const std::size_t pendingBefore = m_pendingFields.size();
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const std::size_t pending = m_pendingFields.size();
                    buildComponent(list[i], object, file, pointer + "/components/" + std::to_string(i), scope);
                    // The queue has grown only if buildComponent accepted the entry, and then
                    // back() is that entry. Of three components where only the second holds
                    // "@door", the first and third are read and popped at once, and the second
                    // stays queued.
                    if (m_readEarly && m_consume && m_pendingFields.size() > pending && !mentionsReference(list[i])) {
                        // Nothing in it names another object, so its fields need not wait for them.
                        readComponentFields(m_pendingFields.back());
                        m_pendingFields.pop_back();
                        const_cast<json&>(list[i]) = nullptr;  // read early only in a consumed scene
                    }
                }
                // The kept list goes with the last of its components' fields, or now when none waits.
                if (m_consume) {
                    // The last entry is from this list, because nothing else has been queued since
                    // pendingBefore. This must come before the children are built, whose entries
                    // would otherwise be at the back.
                    if (m_pendingFields.size() > pendingBefore)
                        m_pendingFields.back().releaseList = const_cast<json*>(kept);
                    else
                        *const_cast<json*>(kept) = nullptr;
                }
            }
        }
        if (auto children = node.find("children"); children != node.end()) {
            // Goes up for the children only and back down afterwards, so siblings are built at
            // equal depth. Includes and templates among the children continue from the same count.
            ++m_depth;
            buildList(*children, file, pointer + "/children", scope, &object, nullptr);
            --m_depth;
        }
        return &object;
    }

    void buildComponent(const json& node, Object& object, const std::string& file, const std::string& pointer,
                        Scope& scope) {
        const auto typeEntry = node.is_object() ? node.find("type") : node.end();
        if (!node.is_object() || typeEntry == node.end() || !typeEntry->is_string()) {
            addError(file, pointer, "expected a component {\"type\": \"Name\", ...fields}, found " + describeJson(node));
            return;
        }
        const std::string& typeName = typeEntry->get_ref<const std::string&>();
        const TypeInfo* type = TypeRegistry::find(typeName);
        if (!type) {
            addError(file, pointer + "/type", "unknown component type " + quoteText(typeName));
            return;
        }
        // Added in the first pass although its fields may wait, so that a reference "@id:Type"
        // from anywhere in the scene finds the component in the second pass.
        Component& component = object.addComponent(*type);
        bool enabled = true;
        // "enabled" belongs to every component and is not a reflected field. It is read here, and
        // readComponentFields skips it.
        if (readValue(node, "enabled", enabled, file, pointer)) component.setEnabled(enabled);
        // The last value decides whether the JSON is freed after reading. m_consume is off inside
        // templates and fragments, so their cached documents are left whole for the next use.
        m_pendingFields.push_back({&component, &node, &keepFileName(file), pointer, &scope, true, m_consume});
    }

    void readComponentFields(const PendingFields& p) {
        // "@id" is looked up among the ids of the file the entry came from: the template's own
        // scope for its components, the scope around the instance for overrides.
        m_scope = p.scope;
        const TypeInfo& type = p.component->type();
        // nlohmann::json keeps the keys of an object sorted, so the fields are read in
        // alphabetical order and not in the order of the file.
        for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
            // In an override the component type is the key above the fields, so "type" is not
            // skipped there and must be a real field.
            if (it.key() == "enabled" || (p.skipType && it.key() == "type")) continue;
            readAt(*p.file, p.pointer, it.key());
            const TypeInfo* declaredBy = nullptr;
            // The field may come from a base class. `declaredBy` names the class that declares it,
            // and its self() turns the component pointer into the one that field->read expects.
            const FieldInfo* field = type.findField(it.key(), &declaredBy);
            if (!field) {
                error("unknown field " + quoteText(it.key()) + " of " + type.name);
                continue;
            }
            field->read(declaredBy->self(p.component), it.value(), *this);
        }
    }

    // Builds the fragment's objects as if they were written in the including list: same parent,
    // same roots and, unlike a template, the same id scope. Their ids can be used directly by the
    // scene, and a fragment whose objects have ids gives duplicate errors when it is included
    // twice in one scope.
    void buildInclude(const json& node, const std::string& file, const std::string& pointer, Scope& scope,
                      Object* parent, std::vector<Object*>* roots) {
        if (!checkKeys(node, {"include", "comment"}, file, pointer)) return;
        if (!node["include"].is_string()) {
            addError(file, pointer + "/include", "expected a fragment path, found " + describeJson(node["include"]));
            return;
        }
        const std::string name = node["include"].get<std::string>();
        // Counted before the file is looked for, so a failed include uses up one expansion too.
        if (!expand(file, pointer + "/include")) return;
        auto path = m_loader.m_assets.sceneFragment(name);
        if (!path) {
            addError(file, pointer + "/include", "no scene fragment " + quoteText(name) + " under assets/scenes/");
            return;
        }
        // Compares the resolved paths of the fragments now being expanded, so a loop through
        // several files is found as well: A includes B, which includes A.
        if (std::find(m_includeStack.begin(), m_includeStack.end(), *path) != m_includeStack.end()) {
            addError(file, pointer + "/include", "fragment " + quoteText(name) + " includes itself");
            return;
        }
        const json* document = m_loader.cached(*path, m_errors);
        if (!document) return;
        const std::string fragmentFile = path->string();
        if (std::string(kindOf(*document)) != "fragment") {
            addError(fragmentFile, "/kind", "expected \"fragment\"");
            return;
        }
        if (!checkKeys(*document, {"kind", "objects", "comment"}, fragmentFile, "")) return;
        // Lists the fragment once for each time it is included. The canonical form gives one file
        // the same name even when it was reached through differently written roots.
        includedFragments.push_back(fs::weakly_canonical(*path).string());
        // Popped again below with no return in between; a leftover entry would make a second
        // include of this fragment look like a loop.
        m_includeStack.push_back(*path);
        const bool consume = std::exchange(m_consume, false);  // cached: other includes read it again
        buildList(objectsOf(*document), fragmentFile, "/objects", scope, parent, roots);
        m_consume = consume;
        m_includeStack.pop_back();
    }

    Object* buildInstance(const json& node, const std::string& file, const std::string& pointer, Scope& scope,
                          Object* parent) {
        if (!checkKeys(node, {"id", "template", "name", "tag", "active", "transform", "overrides", "comment"}, file,
                       pointer))
            return nullptr;
        const json& ref = node["template"];
        // Tested before the lookup, because resolve() answers a malformed path and a missing file
        // alike, and the two deserve different messages.
        if (!ref.is_string() || !codecs::validAssetPath(ref.get<std::string>())) {
            addError(file, pointer + "/template", "expected a template path, found " + describeJson(ref));
            return nullptr;
        }
        const std::string templateName = ref.get<std::string>();
        if (!expand(file, pointer + "/template")) return nullptr;
        auto path = m_loader.m_assets.resolve(AssetKind::Template, templateName);
        if (!path) {
            addError(file, pointer + "/template", "no template " + quoteText(templateName) + " under assets/templates/");
            return nullptr;
        }
        // Each instance has a scope of its own, so two instances of one template do not clash over
        // the ids inside it.
        Scope& inner = newScope();
        Object* root = buildTemplateFile(*path, templateName, inner);
        if (!root) return nullptr;
        // The instance takes the place of a plain object in this file. Its root was the last one made
        // (the instances inside it have been attached already), so this is not a search.
        if (!created.empty() && created.back() == root) created.pop_back();
        else created.erase(std::remove(created.begin(), created.end(), root), created.end());
        if (parent) m_loader.m_world.attach(*root, parent);
        else created.push_back(root);

        std::string id;
        // Stops at a bad id, since the names of the inner objects are built from it. The root is
        // still returned, so it stays part of the tree; the recorded error fails the build.
        if (!registerId(node, *root, file, pointer, scope, &id)) return root;
        readCommon(node, *root, file, pointer);
        if (!id.empty()) {
            // For an instance "car1" the template's "door" becomes "car1/door", and an id
            // "door/handle" from a nested instance becomes "car1/door/handle". The root is left
            // out because "car1" already names it. Without an id on the instance, the objects
            // inside cannot be named from this file. validId refuses '/', so these names do not
            // collide with ids written out.
            for (auto& [innerId, object] : inner)
                if (object != root) scope.emplace(id + "/" + innerId, object);
        }
        if (auto found = node.find("overrides"); found != node.end()) {
            const json* overrides = &*found;
            if (m_consume) {
                // Their fields are read once every object exists, after the node is gone.
                m_keptComponents.push_back(std::move(const_cast<json&>(*found)));
                overrides = &m_keptComponents.back();
            }
            // Comes after readCommon, so a name or transform given under the "" override wins over
            // the one written on the instance itself.
            applyOverrides(*overrides, *root, inner, file, pointer + "/overrides", scope);
        }
        return root;
    }

    // {"innerId": {"name", "tag", "active", "transform", "components": {"Type": {fields}}}}; "" is the root.
    void applyOverrides(const json& overrides, Object& root, Scope& inner, const std::string& file,
                        const std::string& pointer, Scope& outer) {
        if (!overrides.is_object()) {
            addError(file, pointer, "expected an object of overrides by id, found " + describeJson(overrides));
            return;
        }
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            const std::string at = pointer + "/" + jsonPointerToken(it.key());
            // The root can be reached by "" even when the template gives it no id; if it has one,
            // that id works as well.
            Object* target = it.key().empty() ? &root : nullptr;
            if (!target) {
                auto found = inner.find(it.key());
                // Only this entry is given up, and the loop goes on to report problems in the
                // others.
                if (found == inner.end()) {
                    addError(file, at, "the template has no object with id " + quoteText(it.key()));
                    continue;
                }
                target = found->second;
            }
            const json& o = it.value();
            if (!checkKeys(o, {"name", "tag", "active", "transform", "components"}, file, at)) continue;
            readCommon(o, *target, file, at);
            if (!o.contains("components")) continue;
            if (!o["components"].is_object()) {
                addError(file, at + "/components", "expected an object of fields by component type");
                continue;
            }
            for (auto c = o["components"].begin(); c != o["components"].end(); ++c) {
                const std::string cat = at + "/components/" + jsonPointerToken(c.key());
                Component* component = target->getComponent(c.key());
                if (!component) {
                    addError(file, cat, "the object has no " + quoteText(c.key()) + " component");
                    continue;
                }
                if (!c.value().is_object()) {
                    addError(file, cat, "expected an object of fields, found " + describeJson(c.value()));
                    continue;
                }
                if (c.value().contains("enabled")) {
                    bool enabled = component->enabled();
                    // Applied at once, like "enabled" in buildComponent, and starting from the
                    // state the template gave the component. The remaining fields wait for
                    // resolve().
                    if (readValue(c.value(), "enabled", enabled, file, cat)) component->setEnabled(enabled);
                }
                // With the outer scope, "@id" in an override names objects of the file that holds
                // the instance, and template objects only by their long form "car1/door". Nothing
                // is released after reading; kept overrides stand until the Build ends.
                m_pendingFields.push_back({component, &c.value(), &keepFileName(file), cat, &outer, false, false});
            }
        }
    }

    SceneLoader& m_loader;
    std::vector<LoadError>& m_errors;
    std::deque<Scope> m_scopes;
    std::set<std::string> m_fileNames;  // node-based: references stay valid
    std::vector<PendingFields> m_pendingFields;
    // The fragments being expanded, outermost first. checkFragment puts the checked file at the
    // bottom, so that a fragment including itself is caught.
    std::vector<fs::path> m_includeStack;
    std::vector<fs::path> m_templateStack;
    Scope* m_scope = nullptr;
    // Where the value being read sits: the file, a pointer and one more token (see currentPointer).
    const std::string* m_file = nullptr;
    const std::string* m_basePrefix = nullptr;
    std::string_view m_baseToken;
    std::vector<std::string> m_path;
    // Set for a scene handed over to the build (buildScene of a ParsedFile&&, loadScene): each
    // plain object's node is freed once built; its components, and an instance's overrides,
    // are kept here until their fields are read.
    bool m_consume = false;
    // A deque, because pending entries point into its elements while more are added.
    std::deque<json> m_keptComponents;
    // Set only where any error makes the load start again the plain way (loadScene's
    // first reading): components that name no other object have their fields read
    // as they are built, in an order whose messages would differ.
    bool m_readEarly = false;
    int m_depth = 0;                // ancestors of the object being built, across includes and templates
    std::size_t m_objects = 0;      // objects built so far
    std::size_t m_expansions = 0;   // includes and template instances expanded so far
    bool m_overLimit = false;       // a limit was crossed: stop building

    friend class SceneLoader;
};

// Makes the same tests as data::loadFile, but collects the problems as errors with their place
// instead of logging them. Unknown top-level keys, which loadFile does not look at, are reported
// here without stopping the check.
void SceneLoader::checkData(const fs::path& file, const json& document, std::vector<LoadError>& errors) {
    const std::string name = file.string();
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "kind" && it.key() != "type" && it.key() != "value" && it.key() != "comment")
            errors.push_back({name, "/" + jsonPointerToken(it.key()), "unknown key " + quoteText(it.key())});
    }
    if (!document.contains("type") || !document["type"].is_string()) {
        errors.push_back({name, "/type", "expected the name of a data type"});
        return;
    }
    const std::string type = document["type"].get<std::string>();
    const data::RecordType* recordType = data::typeFor(type);
    if (!recordType) {
        errors.push_back({name, "/type", "unknown data type " + quoteText(type)});
        return;
    }
    if (!document.contains("value")) {
        errors.push_back({name, "", "a data asset needs a \"value\" object"});
        return;
    }
    data::RecordReader checker(m_assets, [&](const std::string& pointer, const std::string& message) {
        errors.push_back({name, pointer, message});
    });
    // With a null record, the function made by VELMORRA_DATA_TYPE reads into a scratch object, so
    // the file is validated and nothing is kept.
    recordType->read(document["value"], checker, nullptr);
}

SceneLoader::SceneLoader(World& world, const AssetRegistry& assets) : m_world(world), m_assets(assets) {}
SceneLoader::~SceneLoader() = default;

// An empty result comes with an error appended to `errors`, so callers can simply return. Earlier
// entries of the list are left alone.
std::optional<ParsedFile> SceneLoader::readFile(const fs::path& path, std::vector<LoadError>& errors) {
    std::string text, problem;
    switch (readTextFile(path, text, problem)) {
        case FileRead::Ok: return parseText(text, path, errors);
        case FileRead::Missing: errors.push_back({path.string(), "", "cannot be read: no such file"}); break;
        case FileRead::NotRegular:
        case FileRead::Failed: errors.push_back({path.string(), "", problem}); break;
    }
    return std::nullopt;
}

std::optional<ParsedFile> SceneLoader::parseText(const std::string& text, const fs::path& path,
                                                 std::vector<LoadError>& errors) {
    std::string problem;
    if (auto document = parseJson(text, problem)) return ParsedFile{path, std::move(*document)};
    errors.push_back({path.string(), "", "invalid JSON at " + problem});
    return std::nullopt;
}

// Pending fields keep pointers into the returned document, so an entry must not be changed or
// removed while a Build is alive. A file that fails is not stored: its next use reads it again and
// reports the error again.
const json* SceneLoader::cached(const fs::path& path, std::vector<LoadError>& errors) {
    auto it = m_fileCache.find(path);
    if (it != m_fileCache.end()) return &it->second;
    auto parsed = readFile(path, errors);
    if (!parsed) return nullptr;
    return &m_fileCache.emplace(path, std::move(parsed->document)).first->second;
}

std::optional<fs::path> SceneLoader::scenePath(const std::string& name, std::vector<LoadError>& errors) const {
    // Stricter than an include path: a scene name has no folders. Testing it first also keeps a
    // malformed name from being reported as a missing file.
    if (!World::isPlainIdentifier(name)) {
        errors.push_back({name, "", "a scene name must be a plain identifier"});
        return std::nullopt;
    }
    auto path = m_assets.sceneFile(name);
    if (!path) errors.push_back({"scenes/" + name + ".json", "", "no such scene under the asset folders"});
    return path;
}

std::optional<ParsedFile> SceneLoader::parseScene(const std::string& name, std::vector<LoadError>& errors) {
    auto path = scenePath(name, errors);
    if (!path) return std::nullopt;
    return readFile(*path, errors);
}

void SceneLoader::loadScene(const std::string& name, SceneBuild& build) {
    auto path = scenePath(name, build.errors);
    if (!path) return;
    std::string text, problem;
    // The text is read here instead of through readFile because it may be parsed twice: streamed
    // first, and as a whole if that does not work out.
    switch (readTextFile(*path, text, problem)) {
        case FileRead::Ok: break;
        case FileRead::Missing: build.errors.push_back({path->string(), "", "cannot be read: no such file"}); return;
        case FileRead::NotRegular:
        case FileRead::Failed: build.errors.push_back({path->string(), "", problem}); return;
    }
    const std::string file = path->string();
    {
        // The objects are built as the parser reads them, each one's JSON freed
        // once it is built: the document of a large scene never stands whole.
        std::vector<LoadError> errors;
        // Writes to the local error list, which only decides whether this reading counts. The
        // messages the caller gets come from the second reading.
        Build b(*this, errors);
        b.m_consume = true;
        b.m_readEarly = true;
        Build::Scope& scope = b.newScope();
        std::vector<Object*> roots;
        // Connects the parser to the build: takeList decides whether the elements are wanted, and
        // element builds each one as soon as it is complete.
        struct Sink final : JsonElementSink {
            Build& b;
            const std::string& file;
            Build::Scope& scope;
            std::vector<Object*>& roots;
            bool taken = false;
            Sink(Build& build, const std::string& f, Build::Scope& s, std::vector<Object*>& r)
                : b(build), file(f), scope(s), roots(r) {}
            // Only a scene's objects are built as they come ("kind" is written first).
            bool takeList(const json& documentSoFar) override {
                // If "kind" has not been read yet, kindOf gives "" and the list is refused, which
                // leads to the second reading.
                taken = std::string_view(kindOf(documentSoFar)) == "scene";
                return taken;
            }
            void element(json& node, std::size_t index) override {
                // Forms the same pointer as buildList does, so a place in the file has one name in
                // both readings.
                b.buildElement(node, file, "/objects/" + std::to_string(index), scope, nullptr, &roots);
            }
        } sink(b, file, scope, roots);
        int lists = 0;
        auto rest = parseJsonStreaming(text, problem, "objects", sink, lists);
        auto onlySceneKeys = [](const json& doc) {
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "kind" && it.key() != "objects" && it.key() != "comment") return false;
            return true;
        };
        // Anything that the whole-document build would report or treat differently must make this
        // false. The kind is tested again on the finished document, as a repeated key further down
        // may have changed it. A scene without an "objects" list takes the second way too, because
        // nothing was taken.
        bool clean = rest && sink.taken && lists == 1 && errors.empty() && !b.overLimit() &&
                     std::string_view(kindOf(*rest)) == "scene" && onlySceneKeys(*rest);
        if (clean) {
            // Left out when the first pass already failed, since the result would be thrown away.
            // The errors are looked at again afterwards, because reading the fields can add some.
            b.resolve();
            clean = errors.empty();
        }
        if (clean) {
            build.roots = std::move(roots);
            return;
        }
        // Done before the second reading, so that the scene's objects do not exist twice.
        // Templates and fragments read so far stay in the file cache and are not read again.
        for (Object* o : b.created) m_world.discardDetached(*o);
    }
    // Something in the file is wrong or unusual (or "kind" comes after the
    // objects): the whole document first, then the build, which says what is
    // wrong exactly as always.
    if (auto parsed = parseText(text, *path, build.errors)) buildScene(std::move(*parsed), build);
}

// Leaves the document untouched, so the caller can go on using it. The overload for a temporary
// ParsedFile frees the document's parts during the build.
void SceneLoader::buildScene(const ParsedFile& scene, SceneBuild& build, std::vector<std::string>* includedFragments) {
    buildScene(scene, build, includedFragments, false);
}

void SceneLoader::buildScene(ParsedFile&& scene, SceneBuild& build, std::vector<std::string>* includedFragments) {
    // The document is ours to free as the build goes (the const_casts in Build rely on that).
    buildScene(scene, build, includedFragments, true);
}

void SceneLoader::buildScene(const ParsedFile& scene, SceneBuild& build, std::vector<std::string>* includedFragments,
                             bool consume) {
    // Shares the caller's error list, and failed() looks at all of it. The list must therefore
    // come in empty, or a good scene would be discarded for an older error.
    Build b(*this, build.errors);
    b.m_consume = consume;
    const std::string file = scene.path.string();
    const json& doc = scene.document;
    if (std::string(kindOf(doc)) != "scene") {
        b.addError(file, "/kind", "expected \"scene\"");
        return;
    }
    // Unknown keys do not stop the build: going on collects the errors in the objects as well, and
    // the scene is discarded at the end in any case.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "kind" && it.key() != "objects" && it.key() != "comment")
            b.addError(file, "/" + jsonPointerToken(it.key()), "unknown key " + quoteText(it.key()));
    }
    Build::Scope& scope = b.newScope();
    std::vector<Object*> roots;
    b.buildList(objectsOf(doc), file, "/objects", scope, nullptr, &roots);
    // Runs even after errors in the first pass, so that mistakes in component fields are reported
    // in the same run.
    b.resolve();
    // Handed over before the test for failure, so the caller learns which fragments were expanded
    // even when the scene is wrong.
    if (includedFragments)
        includedFragments->insert(includedFragments->end(), b.includedFragments.begin(), b.includedFragments.end());
    if (b.failed()) {
        // build.roots is not touched on failure; the caller sees the errors and no objects.
        for (Object* o : b.created) m_world.discardDetached(*o);
        return;
    }
    build.roots = std::move(roots);
}

Object* SceneLoader::instantiateTemplate(const std::string& path, std::vector<LoadError>& errors) {
    auto file = m_assets.resolve(AssetKind::Template, path);
    if (!file) {
        errors.push_back({"templates/" + path + ".json", "", "no such template under the asset folders"});
        return nullptr;
    }
    Build b(*this, errors);
    // m_consume stays off, since the document sits in the cache for the next instance. The scope
    // ends with this Build, so its ids cannot be looked up later; references have been resolved by
    // then.
    Object* root = b.buildTemplateFile(*file, path, b.newScope());
    b.resolve();
    // Covers a null root as well, because each way of getting one records an error. As in
    // buildScene, `errors` must come in empty.
    if (b.failed()) {
        for (Object* o : b.created) m_world.discardDetached(*o);
        return nullptr;
    }
    return root;
}

std::vector<LoadError> SceneLoader::check(const fs::path& file, std::vector<std::string>* includedFragments) {
    std::vector<LoadError> errors;
    auto parsed = readFile(file, errors);
    if (!parsed) return errors;
    // Resets the flag on each way out, including an exception. While it is set, resolve() also
    // runs the registered component checks.
    struct Checking {
        bool& flag;
        explicit Checking(bool& f) : flag(f) { flag = true; }
        ~Checking() { flag = false; }
    } checking(m_checking);
    const std::string kind = kindOf(parsed->document);
    if (kind == "scene") {
        SceneBuild build;
        // Passes a named object, so the overload that keeps the document is chosen and the pending
        // entries keep the pointers that the component checks report.
        buildScene(*parsed, build, includedFragments);
        for (Object* root : build.roots) m_world.discardDetached(*root);
        // Replaces nothing of value: the file was parsed, so `errors` is still empty here.
        errors = std::move(build.errors);
    } else if (kind == "template") {
        // buildTemplateFile starts from a path and reads the file through the cache; the document
        // parsed above has only served to tell the kind.
        Build b(*this, errors);
        Object* root = b.buildTemplateFile(file, file.stem().string(), b.newScope());
        b.resolve();
        // Goes through `created` and not through the returned root, which may be null after a
        // failure that had already built objects.
        for (Object* o : b.created) m_world.discardDetached(*o);
        (void)root;
    } else if (kind == "data") {
        checkData(file, parsed->document, errors);
    } else if (kind == "fragment") {
        // Checked through the scenes that include it, or on its own with checkFragment().
    } else {
        // Also reached when "kind" is missing or is not text, since kindOf gives "" for those too.
        errors.push_back({file.string(), "/kind", "expected \"scene\", \"fragment\", \"template\" or \"data\""});
    }
    return errors;
}

// Builds the fragment alone, with only its own ids in scope, so a reference to an object that the
// including scene would supply is an error here. m_checking is not set, so this does not turn on
// the component checks.
std::vector<LoadError> SceneLoader::checkFragment(const fs::path& file) {
    std::vector<LoadError> errors;
    auto parsed = readFile(file, errors);
    if (!parsed) return errors;
    const std::string name = file.string();
    const json& doc = parsed->document;
    if (std::string(kindOf(doc)) != "fragment") {
        errors.push_back({name, "/kind", "expected \"fragment\""});
        return errors;
    }
    Build b(*this, errors);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "kind" && it.key() != "objects" && it.key() != "comment")
            b.addError(name, "/" + jsonPointerToken(it.key()), "unknown key " + quoteText(it.key()));
    }
    // The fragment stands for the scene that would include it, so it counts as on the include stack.
    b.m_includeStack.push_back(file);
    std::vector<Object*> roots;
    b.buildList(objectsOf(doc), name, "/objects", b.newScope(), nullptr, &roots);
    b.resolve();
    // The objects were needed only to read the fields into them, so they are discarded whether or
    // not there were errors.
    for (Object* o : b.created) m_world.discardDetached(*o);
    return errors;
}

}  // namespace engine
