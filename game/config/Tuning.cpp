/*
 * Turns the tuning JSON into a Tuning and rejects whatever does not match the expected shape.
 * LoadTuning reads the file and passes its text to ParseTuning, which runs ReadTuning and turns a
 * thrown Failure into a failed Result. ReadTuning walks the document section by section through
 * Reader objects, each knowing its own path, so an error can name the exact field. Reading stops
 * at the first fault, and no partly filled Tuning is returned. A new field needs its key in the
 * section's OnlyKeys list as well as a read.
 */
#include "game/config/Tuning.h"

#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/scene/Prefab.h"

namespace game {

using CpiTemplate::Game::Scripts::Behaviours::AllMiniGameTypes;
using CpiTemplate::Game::Scripts::Behaviours::MiniGameName;
using CpiTemplate::Game::Scripts::Behaviours::MiniGameValueDictionary;
using nlohmann::json;
using platform::Failure;

namespace {

// Path-aware reads of one JSON object.
class Reader {
public:
    // Keeps references to the node and the file name, so both must outlive the Reader; ReadTuning
    // holds them for the whole read. Only the path is stored as a copy. The object check here is
    // what lets the other methods look up keys without testing the node again.
    Reader(const json& node, const std::string& file, std::string path)
        : _node(node), _file(file), _path(std::move(path)) {
        if (!_node.is_object()) throw Failure::At(_file, _path, "expected an object");
    }

    // The root has an empty path, so its keys stand without a leading dot: "runners" at the root,
    // then "runners.player" one level down.
    std::string PathOf(std::string_view key) const {
        return _path.empty() ? std::string(key) : _path + "." + std::string(key);
    }
    [[noreturn]] void Fail(std::string_view key, const std::string& reason) const {
        throw Failure::At(_file, PathOf(key), reason);
    }

    // Returns a reference into the parsed document, without copying. A key whose value is null
    // counts as present and is then refused by the caller's type check.
    const json& Get(std::string_view key) const {
        auto it = _node.find(key);
        if (it == _node.end()) Fail(key, "is missing");
        return *it;
    }
    // Called before a section's fields are read, so a misspelt key is reported as unknown under
    // the name that was typed, and not as a missing field.
    void OnlyKeys(std::initializer_list<std::string_view> known) const {
        for (auto it = _node.begin(); it != _node.end(); ++it) {
            bool ok = false;
            for (auto k : known) ok = ok || k == it.key();
            if (!ok) Fail(it.key(), "is not a known field");
        }
    }
    float Float(std::string_view key, float min, float max) const {
        const json& v = Get(key);
        if (!v.is_number()) Fail(key, "expected a number");
        float f = v.get<float>();
        // Both bounds are allowed. The comparison is made after narrowing to float, so a written
        // 0.1 equals the bound 0.1f, although as a double it would fall just below it. The negated
        // form also refuses NaN, for which both comparisons are false.
        if (!(f >= min && f <= max))
            Fail(key, "must be between " + Num(min) + " and " + Num(max) + ", got " + v.dump());
        return f;
    }
    int Int(std::string_view key, int min, int max) const {
        const json& v = Get(key);
        // A number written with a fraction, even 3.0, is stored as floating point and refused
        // here.
        if (!v.is_number_integer()) Fail(key, "expected a whole number");
        // Read wide and narrowed only after the range check, so 5000000000 is reported as out of
        // range instead of wrapping into a valid int.
        long long i = v.get<long long>();
        if (i < min || i > max)
            Fail(key, "must be between " + std::to_string(min) + " and " + std::to_string(max) + ", got " + v.dump());
        return static_cast<int>(i);
    }
    std::string String(std::string_view key) const {
        const json& v = Get(key);
        if (!v.is_string()) Fail(key, "expected a string");
        return v.get<std::string>();
    }
    platform::Vector3 Vector3(std::string_view key) const {
        const json& v = Get(key);
        if (!v.is_array() || v.size() != 3) Fail(key, "expected [x, y, z]");
        for (auto& e : v)
            if (!e.is_number()) Fail(key, "expected [x, y, z] of numbers");
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }
    platform::Color Color(std::string_view key) const {
        std::string text = String(key);
        // Reads two hex digits as one channel from 0 to 1. For "#FF8000", hex(1) gives 255 / 255 =
        // 1, hex(3) gives (8 * 16 + 0) / 255, about 0.502, and hex(5) gives 0.
        auto hex = [&](size_t at) -> float {
            int value = 0;
            for (size_t i = at; i < at + 2; ++i) {
                char c = text[i];
                int d = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
                if (d < 0) Fail(key, "expected a colour \"#RRGGBB\", got \"" + text + "\"");
                value = value * 16 + d;
            }
            return value / 255.0f;
        };
        // Has to run before the hex calls, which index characters 1 to 6 without checking the
        // length.
        if (text.size() != 7 || text[0] != '#') Fail(key, "expected a colour \"#RRGGBB\", got \"" + text + "\"");
        return {hex(1), hex(3), hex(5), 1.0f};
    }
    Reader Object(std::string_view key) const {
        const json& v = Get(key);
        if (!v.is_object()) Fail(key, "expected an object");
        return Reader(v, _file, PathOf(key));
    }
    const json& Array(std::string_view key, size_t minSize) const {
        const json& v = Get(key);
        if (!v.is_array()) Fail(key, "expected an array");
        if (v.size() < minSize) Fail(key, "must hold at least " + std::to_string(minSize) + " entries");
        return v;
    }
    // The array should be the one that Array returned for the same key, since the path is built
    // from the key alone; i must be below its size. For "bots" and 1 under "runners" the path
    // becomes "runners.bots[1]".
    Reader Element(std::string_view key, const json& array, size_t i) const {
        std::string path = PathOf(key) + "[" + std::to_string(i) + "]";
        if (!array[i].is_object()) throw Failure::At(_file, path, "expected an object");
        return Reader(array[i], _file, path);
    }
    const json& Node() const { return _node; }
    const std::string& File() const { return _file; }

private:
    // Stream formatting keeps the bounds short in messages: 1000 prints as "1000", where
    // std::to_string would give "1000.000000".
    static std::string Num(float f) {
        std::ostringstream s;
        s << f;
        return s.str();
    }
    const json& _node;
    const std::string& _file;
    std::string _path;
};

MiniGameValueDictionary ReadMiniGameValues(const Reader& r, std::string_view key, float min, float max) {
    Reader values = r.Object(key);
    values.OnlyKeys({"Swim", "Climb", "Run", "Hit", "Lift"});
    MiniGameValueDictionary out;
    // Reads all the types, so leaving one out of the JSON is an error, not a zero. The names
    // allowed above must match what MiniGameName returns, so a new type needs its name added there
    // too.
    for (auto type : AllMiniGameTypes) out.Add(type, values.Float(MiniGameName(type), min, max));
    return out;
}

RunnerTuning ReadRunner(const Reader& r) {
    r.OnlyKeys({"name", "color", "miniGameValues", "bonusValues", "rotationSpeed"});
    RunnerTuning runner;
    runner.name = r.String("name");
    if (runner.name.empty()) r.Fail("name", "must not be empty");
    runner.bodyColor = r.Color("color");
    // Base values start at 0.1, so no mini-game can have a speed or damage of zero, while a bonus
    // of 0 is valid and means no bonus.
    runner.miniGameValues = ReadMiniGameValues(r, "miniGameValues", 0.1f, 1000.0f);
    runner.bonusValues = ReadMiniGameValues(r, "bonusValues", 0.0f, 1000.0f);
    runner.rotationSpeed = r.Float("rotationSpeed", 0.0f, 1000.0f);
    return runner;
}

// Level names become resource paths: keep them to plain file-name characters.
bool IsSafeLevelName(const std::string& name) {
    // The explicit ranges do not depend on the locale and refuse dots, slashes and non-ASCII
    // bytes, so a name cannot point into another folder.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

}  // namespace

namespace {

Tuning ReadTuning(const std::string& text, const std::string& file) {
    // Declared outside the try block because each Reader below refers into it until the function
    // returns.
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw Failure::At(file, "", std::string("is not valid JSON: ") + e.what());
    }
    Reader r(root, file, "");
    r.OnlyKeys(
        {"levels", "crossfade", "confetti", "runners", "canvasUnlockLevels", "countdownStart", "camera", "light"});
    Tuning t;
    t.file = file;

    const json& levels = r.Array("levels", 1);
    // Used only to detect repeats; the play order is kept by the vector.
    std::set<std::string> seen;
    for (size_t i = 0; i < levels.size(); ++i) {
        std::string field = "levels[" + std::to_string(i) + "]";
        if (!levels[i].is_string()) throw Failure::At(file, field, "expected a level name");
        std::string name = levels[i].get<std::string>();
        if (!IsSafeLevelName(name))
            throw Failure::At(file, field, "level name \"" + name + "\" must be 1 to 64 letters, digits, '_' or '-'");
        if (!seen.insert(name).second) throw Failure::At(file, field, "level \"" + name + "\" is listed twice");
        t.levels.push_back(name);
    }

    Reader crossfade = r.Object("crossfade");
    crossfade.OnlyKeys({"in", "out"});
    t.crossfadeIn = crossfade.Float("in", 0.0f, 10.0f);
    t.crossfadeOut = crossfade.Float("out", 0.0f, 10.0f);

    Reader confetti = r.Object("confetti");
    confetti.OnlyKeys({"batches", "delayAfterSequence"});
    const json& batches = confetti.Array("batches", 1);
    for (size_t i = 0; i < batches.size(); ++i) {
        Reader b = confetti.Element("batches", batches, i);
        b.OnlyKeys({"delay", "count"});
        t.confetti.batches.push_back({b.Float("delay", 0.0f, 10.0f), b.Int("count", 1, 16)});
    }
    t.confetti.delayAfterSequence = confetti.Float("delayAfterSequence", 0.0f, 10.0f);

    Reader runners = r.Object("runners");
    runners.OnlyKeys({"player", "bots"});
    t.player = ReadRunner(runners.Object("player"));
    const json& bots = runners.Array("bots", 1);
    for (size_t i = 0; i < bots.size(); ++i) t.bots.push_back(ReadRunner(runners.Element("bots", bots, i)));

    Reader unlock = r.Object("canvasUnlockLevels");
    unlock.OnlyKeys({"Head", "LeftHand", "RightHand", "LeftLeg", "RightLeg"});
    // Runs over the same five names that OnlyKeys accepts, so each must be present. The torso is
    // not among them, and a "Torso" key is refused as unknown.
    for (const char* part : {"Head", "LeftHand", "RightHand", "LeftLeg", "RightLeg"})
        t.canvasUnlockLevels[part] = unlock.Int(part, 1, 1000000);

    t.countdownStart = r.Int("countdownStart", 1, 10);

    Reader camera = r.Object("camera");
    camera.OnlyKeys({"offset", "lookHeight", "fieldOfView", "blendTime"});
    t.cameraOffset = camera.Vector3("offset");
    t.cameraLookHeight = camera.Float("lookHeight", -100.0f, 100.0f);
    t.cameraFieldOfView = camera.Float("fieldOfView", 10.0f, 120.0f);
    t.cameraBlendTime = camera.Float("blendTime", 0.0f, 10.0f);

    Reader light = r.Object("light");
    light.OnlyKeys({"color", "intensity", "rotation", "ambient"});
    t.lightColor = light.Color("color");
    t.lightIntensity = light.Float("intensity", 0.0f, 10.0f);
    // Vectors are checked for shape only, so rotation and camera offset accept numbers of any
    // size.
    t.lightEuler = light.Vector3("rotation");
    t.ambientLight = light.Color("ambient");
    return t;
}

}  // namespace

platform::Result<Tuning> ParseTuning(const std::string& text, const std::string& file) {
    return platform::Catching([&] { return ReadTuning(text, file); });
}

platform::Result<Tuning> LoadTuning(const std::string& path) {
    // Binary mode passes the bytes to the parser as they are, without line-ending translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure::At(path, "", "cannot be read");
    std::ostringstream text;
    // An empty file gives an empty string here, which the parser then reports as invalid JSON.
    text << in.rdbuf();
    return ParseTuning(text.str(), path);
}

std::string DefaultTuningPath() { return platform::Resources::Root() + "/config/tuning.json"; }

}  // namespace game
