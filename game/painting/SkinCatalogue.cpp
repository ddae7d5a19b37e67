/*
 * Reads the skin catalogue from JSON into entries of part data, model name and colour, and gives
 * up on the whole file at the first broken rule. LoadSkinCatalogue opens the file, and
 * ReadSkinCatalogue walks the parts in file order with small helpers that throw a Failure naming
 * the file and the field. The caller therefore gets either a full catalogue or one error. Part
 * data is shared: Parts hands out the same objects the entries hold, and Find leads from such an
 * object back to its entry.
 */
#include "game/painting/SkinCatalogue.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/scene/Prefab.h"
#include "platform/texture/Texture2D.h"

namespace game {

using CpiTemplate::Game::Scripts::Behaviours::ParseBodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::ParseMiniGameType;
using Game::Scripts::Data::SkinPartData;
using Game::Scripts::Data::SkinPartDataPtr;
using nlohmann::json;
using platform::Failure;

namespace {

// For example "#2678EB" gives 38, 120, 235, with alpha fixed at 255. Digits may be upper or lower
// case; short forms and colour names are refused.
platform::Color ParseHexColor(const std::string& text, const std::string& file, const std::string& field) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.size() != 7 || text[0] != '#') throw Failure::At(file, field, "expected a colour \"#RRGGBB\"");
    int v[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hex(text[1 + 2 * i]), lo = hex(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) throw Failure::At(file, field, "expected a colour \"#RRGGBB\"");
        v[i] = hi * 16 + lo;
    }
    return platform::Color::FromBytes(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                                      static_cast<uint8_t>(v[2]), 255);
}

// The reference points into the parsed document, so it lasts only as long as the root in
// ReadSkinCatalogue.
const json& Field(const json& node, const char* key, const std::string& file, const std::string& path) {
    auto it = node.find(key);
    if (it == node.end()) throw Failure::At(file, path + "." + key, "is missing");
    return *it;
}

std::string StringField(const json& node, const char* key, const std::string& file, const std::string& path) {
    const json& v = Field(node, key, file, path);
    if (!v.is_string()) throw Failure::At(file, path + "." + key, "expected a string");
    return v.get<std::string>();
}

}  // namespace

std::vector<SkinPartDataPtr> SkinCatalogue::Parts() const {
    std::vector<SkinPartDataPtr> out;
    out.reserve(entries.size());
    for (const auto& e : entries) out.push_back(e.data);
    return out;
}

// Compares addresses, not names, so a copy of a part is not found. The result points into entries
// and may dangle once that vector is changed.
const SkinCatalogueEntry* SkinCatalogue::Find(const SkinPartData* data) const {
    for (const auto& e : entries)
        if (e.data.get() == data) return &e;
    return nullptr;
}

std::string DefaultSkinCataloguePath() { return platform::Resources::Root() + "/skins/catalogue.json"; }

namespace {

SkinCatalogue ReadSkinCatalogue(std::ifstream& in, const std::string& path, int silhouettePixels) {
    // With exceptions off, bad JSON gives a discarded value, which the next line turns into a
    // Failure with the file's name.
    json root = json::parse(in, nullptr, false);
    if (root.is_discarded()) throw Failure::At(path, "", "is not valid JSON");
    if (!root.is_object()) throw Failure::At(path, "", "expected an object");
    const json& parts = Field(root, "parts", path, "");
    if (!parts.is_array() || parts.empty()) throw Failure::At(path, "parts", "expected a non-empty array");

    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    SkinCatalogue catalogue;
    catalogue.file = path;
    std::set<std::string> names;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string at = "parts[" + std::to_string(i) + "]";
        const json& p = parts[i];
        if (!p.is_object()) throw Failure::At(path, at, "expected an object");
        auto data = std::make_shared<SkinPartData>();
        data->Name = StringField(p, "name", path, at);
        // insert reports false for a name already taken, so the second of two equal names fails.
        if (data->Name.empty() || !names.insert(data->Name).second)
            throw Failure::At(path, at + ".name", "must be a unique, non-empty name");
        auto bodyPart = ParseBodyPartType(StringField(p, "bodyPart", path, at));
        if (!bodyPart || *bodyPart == CpiTemplate::Game::Scripts::Behaviours::BodyPartType::None)
            throw Failure::At(path, at + ".bodyPart", "expected Head, LeftHand, RightHand, LeftLeg or RightLeg");
        data->PartType = *bodyPart;
        // The field is required, but an empty array is accepted.
        const json& bonus = Field(p, "bonusTypes", path, at);
        if (!bonus.is_array()) throw Failure::At(path, at + ".bonusTypes", "expected an array");
        for (size_t b = 0; b < bonus.size(); ++b) {
            // Testing for a string first gives a wrong type the same Failure as an unknown name,
            // instead of the JSON library's own exception.
            auto type = bonus[b].is_string() ? ParseMiniGameType(bonus[b].get<std::string>()) : std::nullopt;
            if (!type)
                throw Failure::At(path, at + ".bonusTypes[" + std::to_string(b) + "]", "expected a mini-game name");
            data->BonusTypes.push_back(*type);
        }
        const std::string image = StringField(p, "silhouette", path, at);
        const std::filesystem::path rel(image);
        bool escapes = rel.is_absolute() || image.empty();
        // Whole path pieces are compared: "a/../b.png" is refused even though it ends inside the
        // folder, while "a..b.png" passes.
        for (const auto& piece : rel) escapes = escapes || piece == "..";
        if (escapes) throw Failure::At(path, at + ".silhouette", "must be a path inside the catalogue's folder");
        std::string error;
        data->PaintingTexture = platform::Texture2D::LoadPng((folder / rel).string(), &error);
        if (!data->PaintingTexture)
            throw Failure::At(path, at + ".silhouette",
                              "cannot load " + image + ": " +
                                  error);  // NOLINT(performance-inefficient-string-concatenation): once, as it throws
        // Both sides must fit, as paintings are matched against this image pixel by pixel: at 256,
        // a 256 x 128 picture fails.
        if (data->PaintingTexture->width() != silhouettePixels || data->PaintingTexture->height() != silhouettePixels)
            throw Failure::At(
                path, at + ".silhouette",
                image + " must be " + std::to_string(silhouettePixels) + " x " + std::to_string(silhouettePixels));
        data->PaintingTexture->SetName(data->Name);

        SkinCatalogueEntry entry;
        entry.data = data;
        // Checked just for being a string; the model itself is not loaded here.
        entry.model = StringField(p, "model", path, at);
        entry.color = ParseHexColor(StringField(p, "color", path, at), path, at + ".color");
        // Optional: without the key the entry keeps its default.
        if (auto w = p.find("wheel"); w != p.end()) {
            if (!w->is_boolean()) throw Failure::At(path, at + ".wheel", "expected true or false");
            entry.wheel = w->get<bool>();
        }
        catalogue.entries.push_back(std::move(entry));
    }
    return catalogue;
}

}  // namespace

platform::Result<SkinCatalogue> LoadSkinCatalogue(const std::string& path, int silhouettePixels) {
    std::ifstream in(path);
    if (!in) return Failure::At(path, "", "cannot be read");
    // A Failure thrown while reading comes back as the Result; the open error above is returned
    // directly, before any parsing.
    return platform::Catching([&] { return ReadSkinCatalogue(in, path, silhouettePixels); });
}

}  // namespace game
