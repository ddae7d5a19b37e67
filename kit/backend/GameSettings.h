#pragma once

#include <string>

namespace ZephyrGM {

// The backend switches the game sets for itself (values of the controller's scene component).
struct GameSettings {
    std::string AppStoreId;
    bool PersistentProgressEnabled = false;
    bool SubscriptionEnabled = false;
    bool LegacyMarketingEnabled = false;
};

}  // namespace ZephyrGM
