#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/MiniGameType.h"
#include "game/painting/BodyPartType.h"
#include "platform/texture/Texture2D.h"

namespace Game::Scripts::Data {

// One entry of the skin part catalogue. Identity is the object itself: compare pointers.
struct SkinPartData {
    using BodyPartType = CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
    using MiniGameType = CpiTemplate::Game::Scripts::Behaviours::MiniGameType;

    std::string Name;
    BodyPartType PartType = BodyPartType::None;
    // One bonus unit per listed type (a type may be listed more than once).
    std::vector<MiniGameType> BonusTypes;
    // The silhouette: every pixel with alpha > 0 belongs to the shape to cover.
    std::shared_ptr<platform::Texture2D> PaintingTexture;
};

using SkinPartDataPtr = std::shared_ptr<SkinPartData>;

}  // namespace Game::Scripts::Data
