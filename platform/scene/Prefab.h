#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Math.h"

namespace platform {

class GameObject;
class Transform;

// A malformed prefab: names the file and the field path ("children[2].components[0].size").
class PrefabError : public std::runtime_error {
public:
    PrefabError(const std::string& file, const std::string& field, const std::string& reason);
    const std::string& File() const { return _file; }
    const std::string& Field() const { return _field; }

private:
    std::string _file, _field;
};

// Typed, path-aware read access to one JSON object of a prefab. Every failed read throws
// PrefabError naming the file and the field.
class PrefabFields {
public:
    PrefabFields(const nlohmann::json& node, std::string file, std::string path);

    bool Has(std::string_view key) const;
    float GetFloat(std::string_view key, std::optional<float> fallback = std::nullopt) const;
    int GetInt(std::string_view key, std::optional<int> fallback = std::nullopt) const;
    bool GetBool(std::string_view key, std::optional<bool> fallback = std::nullopt) const;
    std::string GetString(std::string_view key, const std::optional<std::string>& fallback = std::nullopt) const;
    Vector2 GetVector2(std::string_view key, std::optional<Vector2> fallback = std::nullopt) const;
    Vector3 GetVector3(std::string_view key, std::optional<Vector3> fallback = std::nullopt) const;
    Color GetColor(std::string_view key, std::optional<Color> fallback = std::nullopt) const;
    std::vector<std::string> GetStrings(std::string_view key) const;
    PrefabFields Object(std::string_view key) const;
    std::vector<PrefabFields> Array(std::string_view key) const;
    // Every key of the object, for callers that read maps.
    std::vector<std::string> Keys() const;

    [[noreturn]] void Fail(std::string_view key, const std::string& reason) const;
    const nlohmann::json& Raw() const { return _node; }
    const std::string& File() const { return _file; }
    std::string PathOf(std::string_view key) const;

private:
    const nlohmann::json* Find(std::string_view key) const;
    const nlohmann::json& Node() const { return _node; }

    const nlohmann::json& _node;
    std::string _file;
    std::string _path;
};

// Makes components from their prefab description: "type" names a registered factory.
class ComponentRegistry {
public:
    using Factory = std::function<void(GameObject&, const PrefabFields&)>;
    static void Register(const std::string& type, Factory factory);
    static bool IsRegistered(const std::string& type);
    static const Factory* Find(const std::string& type);

private:
    static std::map<std::string, Factory>& Table();
};

// A parsed object tree that can be instantiated any number of times.
class Prefab {
public:
    Prefab(nlohmann::json root, std::string file);
    // Reads and parses a JSON file; a syntax error is a PrefabError naming the file.
    static std::shared_ptr<const Prefab> FromFile(const std::string& file);

    // Builds a fresh object tree under `parent` (or as a root). On any error nothing stays in the
    // scene and no callback has run; the PrefabError is rethrown.
    GameObject& Instantiate(Transform* parent = nullptr) const;

    const std::string& File() const { return _file; }
    const nlohmann::json& Json() const { return _root; }

private:
    nlohmann::json _root;
    std::string _file;
};

// Loads prefabs by resource path ("Levels/Level_A" reads "<root>/levels/Level_A.json").
class Resources {
public:
    static void SetRoot(std::string assetsDir);
    // The assets folder: the set root, else $INKSTRIDE_ASSETS, else the first "assets" folder found
    // from the working directory or the executable's folder upwards.
    static const std::string& Root();
    static std::string PathFor(std::string_view resourcePath, std::string_view extension = ".json");
    // None when there is no such file; throws PrefabError when the file is malformed.
    static std::shared_ptr<const Prefab> Load(std::string_view resourcePath);
    static void ClearCache();
};

}  // namespace platform
