#pragma once

#include <memory>
#include <string>

#include "kit/runtime/SerializableDictionary.h"
#include "platform/core/Result.h"
#include "platform/texture/Texture2D.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

// Lower-case country code to its flag.
class CountryFlagsDictionary
    : public ZephyrUtils::SerializableDictionary::SerializableDictionary<std::string,
                                                                         std::shared_ptr<platform::Sprite>> {};

// The flag table of the fake leaderboard.
class CountryFlagsContainer {
public:
    std::shared_ptr<platform::Sprite> _defaultFlag;
    CountryFlagsDictionary _flags;

    const CountryFlagsDictionary& Flags() const { return _flags; }
    // The code's flag (case does not matter), else the default flag. An empty code logs
    // "Country Code is NULL or EMPTY!!!" and reads as "NaN".
    std::shared_ptr<platform::Sprite> GetFlag(const std::string& countryCode) const;
    // A code of the table, uniformly drawn; empty when the table is.
    std::string GetRandomCountryCode() const;

    // Reads "<screens>/flags.json": {"default": png, "flags": {"fr": png, ...}}, the pngs relative
    // to the screens folder. A malformed file or flag fails, naming the file and field.
    static platform::Result<std::shared_ptr<CountryFlagsContainer>> Load(const std::string& path);
};

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
