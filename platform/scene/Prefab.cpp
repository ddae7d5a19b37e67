/*
 * Turns JSON prefab files into object trees. Resources maps a resource path to a file and caches
 * the parsed Prefab; Prefab::Instantiate then walks the JSON through Build, which creates the
 * objects and calls the factories held by ComponentRegistry. PrefabFields wraps each JSON node
 * together with its file and its path inside that file, so an error deep in a tree names the exact
 * field. Bad content is reported by throwing PrefabError.
 */
#include "platform/scene/Prefab.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"

namespace platform {

namespace fs = std::filesystem;

// With a field the text reads like "a.json: field 'children[0].layer': is missing"; with an empty
// field the middle part is dropped.
PrefabError::PrefabError(const std::string& file, const std::string& field, const std::string& reason)
    : std::runtime_error(file + (field.empty() ? "" : ": field '" + field + "'") + ": " + reason),
      _file(file),
      _field(field) {}

PrefabFields::PrefabFields(const nlohmann::json& node, std::string file, std::string path)
    : _node(node), _file(std::move(file)), _path(std::move(path)) {}

// The root has an empty path, so its keys stand alone. An empty key means the node itself.
// "children[2]" with "scale" gives "children[2].scale".
std::string PrefabFields::PathOf(std::string_view key) const {
    if (_path.empty()) return std::string(key);
    if (key.empty()) return _path;
    return _path + "." + std::string(key);
}

// Never returns. The getters rely on this and use the value right after their checks.
void PrefabFields::Fail(std::string_view key, const std::string& reason) const {
    throw PrefabError(_file, PathOf(key), reason);
}

// Null means the key is absent, which lets a getter use its fallback. A key that is present with a
// JSON null is found, so it fails the getter's type check instead of taking the fallback.
const nlohmann::json* PrefabFields::Find(std::string_view key) const {
    if (!_node.is_object()) Fail("", "expected an object");
    auto it = _node.find(key);
    return it == _node.end() ? nullptr : &*it;
}

bool PrefabFields::Has(std::string_view key) const { return _node.is_object() && _node.contains(key); }

namespace {
// Used when a key is absent: without a fallback the field is mandatory and this throws.
template <typename T>
T Required(const PrefabFields& f, std::string_view key, const std::optional<T>& fallback) {
    if (!fallback) f.Fail(key, "is missing");
    return *fallback;
}

float ToFloat(const PrefabFields& f, std::string_view key, const nlohmann::json& v) {
    // Whole numbers pass as well, so 1 and 1.0 are both accepted for a float.
    if (!v.is_number()) f.Fail(key, "expected a number, found " + std::string(v.type_name()));
    return v.get<float>();
}
}  // namespace

float PrefabFields::GetFloat(std::string_view key, std::optional<float> fallback) const {
    const auto* v = Find(key);
    if (!v) return Required(*this, key, fallback);
    return ToFloat(*this, key, *v);
}

int PrefabFields::GetInt(std::string_view key, std::optional<int> fallback) const {
    const auto* v = Find(key);
    if (!v) return Required(*this, key, fallback);
    // Strict on purpose of type: 3.0 is stored as a floating-point value and is refused, not
    // rounded.
    if (!v->is_number_integer()) Fail(key, "expected an integer, found " + std::string(v->type_name()));
    return v->get<int>();
}

bool PrefabFields::GetBool(std::string_view key, std::optional<bool> fallback) const {
    const auto* v = Find(key);
    if (!v) return Required(*this, key, fallback);
    if (!v->is_boolean()) Fail(key, "expected true or false, found " + std::string(v->type_name()));
    return v->get<bool>();
}

std::string PrefabFields::GetString(std::string_view key, const std::optional<std::string>& fallback) const {
    const auto* v = Find(key);
    if (!v) return Required(*this, key, fallback);
    if (!v->is_string()) Fail(key, "expected a text, found " + std::string(v->type_name()));
    return v->get<std::string>();
}

Vector2 PrefabFields::GetVector2(std::string_view key, std::optional<Vector2> fallback) const {
    const auto* v = Find(key);
    if (!v) return Required(*this, key, fallback);
    if (!v->is_array() || v->size() != 2) Fail(key, "expected an array of 2 numbers");
    return {ToFloat(*this, key, (*v)[0]), ToFloat(*this, key, (*v)[1])};
}

Vector3 PrefabFields::GetVector3(std::string_view key, std::optional<Vector3> fallback) const {
    const auto* v = Find(key);
    if (!v) return Required(*this, key, fallback);
    if (!v->is_array() || v->size() != 3) Fail(key, "expected an array of 3 numbers");
    return {ToFloat(*this, key, (*v)[0]), ToFloat(*this, key, (*v)[1]), ToFloat(*this, key, (*v)[2])};
}

Color PrefabFields::GetColor(std::string_view key, std::optional<Color> fallback) const {
    const auto* v = Find(key);
    if (!v) return Required(*this, key, fallback);
    if (v->is_string()) {
        if (auto c = Color::FromHex(v->get<std::string>())) return *c;
        Fail(key, "expected a colour like \"#RRGGBB\"");
    }
    if (!v->is_array() || (v->size() != 3 && v->size() != 4)) Fail(key, "expected \"#RRGGBB\" or [r, g, b(, a)]");
    // Three numbers leave alpha at 1, so [1, 0, 0] is opaque red; a fourth number replaces it.
    Color c{ToFloat(*this, key, (*v)[0]), ToFloat(*this, key, (*v)[1]), ToFloat(*this, key, (*v)[2]), 1.0f};
    if (v->size() == 4) c.a = ToFloat(*this, key, (*v)[3]);
    return c;
}

// A missing key gives an empty list, unlike the scalar getters, which throw when they have no
// fallback.
std::vector<std::string> PrefabFields::GetStrings(std::string_view key) const {
    std::vector<std::string> out;
    const auto* v = Find(key);
    if (!v) return out;
    if (!v->is_array()) Fail(key, "expected an array of texts");
    for (size_t i = 0; i < v->size(); ++i) {
        if (!(*v)[i].is_string()) Fail(std::string(key) + "[" + std::to_string(i) + "]", "expected a text");
        out.push_back((*v)[i].get<std::string>());
    }
    return out;
}

PrefabFields PrefabFields::Object(std::string_view key) const {
    const auto* v = Find(key);
    if (!v) Fail(key, "is missing");
    if (!v->is_object()) Fail(key, "expected an object");
    // The nested fields carry the full path, so their errors are still located from the top of the
    // file.
    return PrefabFields(*v, _file, PathOf(key));
}

// Elements are not checked here. One that is not an object fails on its first lookup, with a path
// such as "children[1]".
std::vector<PrefabFields> PrefabFields::Array(std::string_view key) const {
    std::vector<PrefabFields> out;
    const auto* v = Find(key);
    if (!v) return out;
    if (!v->is_array()) Fail(key, "expected an array");
    for (size_t i = 0; i < v->size(); ++i)
        out.emplace_back((*v)[i], _file, PathOf(key) + "[" + std::to_string(i) + "]");
    return out;
}

std::vector<std::string> PrefabFields::Keys() const {
    std::vector<std::string> out;
    if (_node.is_object())
        for (auto it = _node.begin(); it != _node.end(); ++it) out.push_back(it.key());
    return out;
}

// A local static is built on first use, so registration works even from static initialisers that
// run before this file's own.
std::map<std::string, ComponentRegistry::Factory>& ComponentRegistry::Table() {
    static std::map<std::string, Factory> table;
    return table;
}

// Registering a type again replaces its factory.
void ComponentRegistry::Register(const std::string& type, Factory factory) { Table()[type] = std::move(factory); }

bool ComponentRegistry::IsRegistered(const std::string& type) { return Table().count(type) > 0; }

// The pointer stays valid while other types are added, since map entries do not move.
const ComponentRegistry::Factory* ComponentRegistry::Find(const std::string& type) {
    auto it = Table().find(type);
    return it == Table().end() ? nullptr : &it->second;
}

Prefab::Prefab(nlohmann::json root, std::string file) : _root(std::move(root)), _file(std::move(file)) {}

std::shared_ptr<const Prefab> Prefab::FromFile(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw PrefabError(file, "", "cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions off, a syntax error gives a discarded value, which becomes a PrefabError
    // carrying the file name.
    nlohmann::json root = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (root.is_discarded()) throw PrefabError(file, "", "is not valid JSON");
    if (!root.is_object()) throw PrefabError(file, "", "expected an object at the top");
    return std::make_shared<const Prefab>(std::move(root), file);
}

namespace {
const std::set<std::string> kObjectKeys = {"name",     "tag",   "layer",      "active",  "position",
                                           "rotation", "scale", "components", "children"};

// Fills one object and recurses into its children. The object must be inactive, so that components
// added by the factories wait for their callbacks. Name, layer and transform are set before the
// factories run, and a node's own components are added before its children exist.
void Build(GameObject& go, const PrefabFields& f) {
    // An unknown key stops the build, so a misspelt "postion" is reported instead of silently
    // leaving the default position.
    for (auto& key : f.Keys())
        if (!kObjectKeys.count(key)) f.Fail(key, "is not a known object field");
    go.SetName(f.GetString("name", go.Name()));
    go.SetTag(f.GetString("tag", std::string("Untagged")));
    if (f.Has("layer")) {
        std::string layer = f.GetString("layer");
        int index = Layers::NameToLayer(layer);
        if (index < 0) f.Fail("layer", "unknown layer \"" + layer + "\"");
        go.SetLayer(index);
    }
    Transform& t = go.transform();
    t.SetLocalPosition(f.GetVector3("position", Vector3::zero()));
    t.SetLocalRotation(Quaternion::Euler(f.GetVector3("rotation", Vector3::zero())));
    t.SetLocalScale(f.GetVector3("scale", Vector3::one()));
    for (auto& c : f.Array("components")) {
        std::string type = c.GetString("type");
        const auto* factory = ComponentRegistry::Find(type);
        if (!factory) c.Fail("type", "unknown component type \"" + type + "\"");
        (*factory)(go, c);
    }
    for (auto& child : f.Array("children")) {
        GameObject& g = GameObject::Create(child.GetString("name", std::string("GameObject")), &t);
        Build(g, child);
        // The child is already inactive in the hierarchy through its parent, so this only records
        // its own flag. That flag keeps it off when Instantiate later activates the root.
        if (!child.GetBool("active", true)) g.SetActive(false);
    }
}
}  // namespace

GameObject& Prefab::Instantiate(Transform* parent) const {
    PrefabFields root(_root, _file, "");
    // A name of the wrong type gets the default here; Build reads the field again and reports the
    // error inside the try block.
    GameObject& go =
        GameObject::Create(root.Has("name") && root.Raw()["name"].is_string() ? root.Raw()["name"].get<std::string>()
                                                                              : std::string("GameObject"),
                           parent);
    // Built inactive so that no callback runs before the whole tree is there.
    go.SetActive(false);
    Ref<GameObject> ref(&go);
    try {
        Build(go, root);
    } catch (...) {
        // A failed Build leaves a partial tree in the scene, which is removed before the error
        // goes on. The Ref covers the case where the object has already been destroyed.
        if (ref) GameObject::DestroyImmediate(ref.Get());
        throw;
    }
    // Switching the root on activates the finished tree, parents before children. Under an
    // inactive parent the callbacks wait until that parent becomes active.
    if (root.GetBool("active", true)) go.SetActive(true);
    return go;
}

namespace {
std::string& RootSetting() {
    static std::string root;
    return root;
}
// The transparent comparator std::less<> lets Load search with a string_view without building a
// string.
std::map<std::string, std::shared_ptr<const Prefab>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const Prefab>, std::less<>> cache;
    return cache;
}
// The environment variable wins and is taken without a check. Otherwise the search climbs from the
// working directory, then from the executable's folder, to the first level holding assets/config:
// from /work/build it tries /work/build/assets/config, then /work/assets/config. The relative
// "assets" is the last resort.
std::string FindAssets() {
    if (const char* env = std::getenv("INKSTRIDE_ASSETS"); env && *env) return env;
    std::vector<fs::path> starts = {fs::current_path()};
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) starts.push_back(exe.parent_path());
    for (const auto& start : starts)
        for (fs::path p = start; !p.empty(); p = p.parent_path()) {
            if (fs::is_directory(p / "assets" / "config", ec)) return (p / "assets").string();
            // The parent of the root path is the root itself, so without this the loop would never
            // end.
            if (p == p.root_path()) break;
        }
    return "assets";
}
}  // namespace

void Resources::SetRoot(std::string assetsDir) {
    RootSetting() = std::move(assetsDir);
    // Cache keys do not include the root, so old entries would otherwise answer for the new
    // folder.
    ClearCache();
}

const std::string& Resources::Root() {
    // The search runs on first need and its result is kept for later calls.
    if (RootSetting().empty()) RootSetting() = FindAssets();
    return RootSetting();
}

std::string Resources::PathFor(std::string_view resourcePath, std::string_view extension) {
    // Folder names are lower case on disk; the file name keeps its case.
    std::string rel(resourcePath);
    size_t slash = rel.rfind('/');
    // "Prefabs/UI/Button" with ".json" becomes "prefabs/ui/Button.json" under the root. The cast
    // matters because tolower is undefined for negative char values.
    if (slash != std::string::npos)
        for (size_t i = 0; i < slash; ++i) rel[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(rel[i])));
    return (fs::path(Root()) / (rel + std::string(extension))).string();
}

// A missing file gives null, while a file that exists but holds bad JSON throws PrefabError.
// Neither outcome is cached, so a later call looks at the disk again.
std::shared_ptr<const Prefab> Resources::Load(std::string_view resourcePath) {
    auto& cache = Cache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    // Resource paths never climb out of the assets folder.
    if (resourcePath.find("..") != std::string_view::npos) return nullptr;
    std::string file = PathFor(resourcePath);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    auto prefab = Prefab::FromFile(file);
    // The key is the path as the caller spelled it, so two spellings of a folder's case make two
    // entries for one file.
    cache.emplace(std::string(resourcePath), prefab);
    return prefab;
}

// Prefabs already handed out stay alive through their shared pointers.
void Resources::ClearCache() { Cache().clear(); }

}  // namespace platform
