/*
 * Parks a stored text that cannot be read under a second key and tells the log.
 */
#include "kit/backend/UnreadableValue.h"

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrGM {

using platform::Prefs;

void SetAsideUnreadable(const std::string& key, const std::string& what) {
    const std::string aside = key + UnreadableSuffix;
    Prefs::Transaction transaction;
    // Copied before the delete, which would otherwise lose the text; an earlier copy under aside
    // is overwritten.
    Prefs::SetString(aside, Prefs::GetString(key));
    Prefs::DeleteKey(key);
    transaction.Commit();
    platform::Log::Warning("Stored " + what + " under \"" + key + "\" is not readable: kept as \"" + aside +
                           "\" and left out of reporting");
}

}  // namespace ZephyrGM
