#pragma once

#include <string>
#include <vector>

#include "game/painting/SkinPartData.h"
#include "platform/core/Result.h"
#include "platform/math/Color.h"

namespace game {

// A catalogue entry with the look of its 3D object on the runners.
struct SkinCatalogueEntry {
    Game::Scripts::Data::SkinPartDataPtr data;
    // Name of the primitive build of the part ("goggles", "flipper", "wheel" ...).
    std::string model;
    platform::Color color;
    // The part rolls on wheels (a wheel part of CharacterSkinBehaviour).
    bool wheel = false;
};

struct SkinCatalogue {
    std::string file;
    std::vector<SkinCatalogueEntry> entries;

    std::vector<Game::Scripts::Data::SkinPartDataPtr> Parts() const;
    const SkinCatalogueEntry* Find(const Game::Scripts::Data::SkinPartData* data) const;
};

// Reads assets/skins/catalogue.json and its silhouette PNGs (paths relative to the catalogue's
// folder, never leaving it). A missing or malformed field or image fails, naming the file and
// field. Every silhouette must be `silhouettePixels` square.
platform::Result<SkinCatalogue> LoadSkinCatalogue(const std::string& path, int silhouettePixels = 256);
std::string DefaultSkinCataloguePath();

}  // namespace game
