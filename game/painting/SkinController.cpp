/*
 * Both lookups scan the scene's catalogue from start to end, skip null entries and copy the
 * matching shared pointers into a new list, so callers hold the same part objects and can compare
 * them by pointer.
 */
#include "game/painting/SkinController.h"

#include <algorithm>

#include "game/painting/ListExtensions.h"

namespace Game::Scripts::Controllers {

Data::SkinPartDataPtr SkinController::GetSkinData(MiniGameType miniGameType, BodyPartType bodyPartType) const {
    std::vector<Data::SkinPartDataPtr> matching;
    for (const auto& d : _skinPartDatas)
        if (d && d->PartType == bodyPartType &&
            std::find(d->BonusTypes.begin(), d->BonusTypes.end(), miniGameType) != d->BonusTypes.end())
            matching.push_back(d);
    // An empty list has no element to draw, so null is returned before the random pick.
    if (matching.empty()) return nullptr;
    return Utils::ListExtensions::GetRandomElement(matching);
}

std::vector<Data::SkinPartDataPtr> SkinController::GetSkinDataByBodyPartType(BodyPartType bodyPartType) const {
    std::vector<Data::SkinPartDataPtr> out;
    for (const auto& d : _skinPartDatas)
        if (d && d->PartType == bodyPartType) out.push_back(d);
    return out;
}

}  // namespace Game::Scripts::Controllers
