#pragma once

#include <vector>

#include "game/painting/SkinPartData.h"
#include "kit/runtime/SingletonBehaviour.h"

namespace Game::Scripts::Controllers {

// The skin part catalogue of the scene; its order is the order parts are returned in.
class SkinController : public ZephyrUtils::SingletonBehaviour<SkinController> {
public:
    using BodyPartType = CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
    using MiniGameType = CpiTemplate::Game::Scripts::Behaviours::MiniGameType;

    // A random part of this body part that lists the mini-game; none when the catalogue has none.
    Data::SkinPartDataPtr GetSkinData(MiniGameType miniGameType, BodyPartType bodyPartType) const;
    // Every part of this body part, in catalogue order (a new list).
    std::vector<Data::SkinPartDataPtr> GetSkinDataByBodyPartType(BodyPartType bodyPartType) const;

    // Scene data.
    std::vector<Data::SkinPartDataPtr> _skinPartDatas;

    std::string TypeName() const override { return "SkinController"; }

protected:
    void OnAwake() override {}
};

}  // namespace Game::Scripts::Controllers
