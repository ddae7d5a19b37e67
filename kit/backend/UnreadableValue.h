#pragma once

#include <string>

namespace ZephyrGM {

// Suffix of the key under which a stored value that cannot be read is kept.
inline constexpr const char* UnreadableSuffix = "Unreadable";

// Moves the text stored under key to key + "Unreadable" (in one transaction) and writes one
// warning to the game's log, so a damaged queue entry is kept for inspection instead of
// blocking everything queued behind it.
void SetAsideUnreadable(const std::string& key, const std::string& what);

}  // namespace ZephyrGM
