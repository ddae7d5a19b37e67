#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZephyrGM {

enum class AdFormat { None = 0, Banner = 1, Interstitial = 2, RewardedVideo = 3, Native = 4 };
const char* ToString(AdFormat format);

// One advert impression record: {"n": network, "f": format, "c": watch count, "r": revenue}.
struct ImpressionData {
    std::string n;
    std::string f;
    int32_t c = 0;
    float r = 0;

    const std::string& AdNetwork() const { return n; }
    void SetAdNetwork(std::string value) { n = std::move(value); }
    const std::string& AdUnitFormat() const { return f; }
    void SetAdUnitFormat(std::string value) { f = std::move(value); }
    int32_t WatchCount() const { return c; }
    void SetWatchCount(int32_t value) { c = value; }
    float AdRevenue() const { return r; }
    void SetAdRevenue(float value) { r = value; }
};

// {"impressionDataList": [ImpressionData...]}
struct ImpressionDataContainer {
    std::vector<ImpressionData> impressionDataList;

    std::string ToJsonText() const;
    // None when the text is not such an object ("{}" reads as an empty list).
    static std::optional<ImpressionDataContainer> FromJsonText(const std::string& text);
};

// One session-data entry: {"k": key, "d": seconds, "i": impression data JSON text}.
struct SentSessionData {
    std::string k;
    int32_t d = 0;
    std::string i;

    const std::string& Key() const { return k; }
    int32_t Duration() const { return d; }
    const std::string& ImpressionData() const { return i; }
};

// {"impressionDataList": [SentSessionData...]}
struct SentSessionDataContainer {
    std::vector<SentSessionData> impressionDataList;

    std::vector<SentSessionData>& SentImpressionDataList() { return impressionDataList; }
    std::string ToJsonText() const;
    // None when the text is not such an object ("{}" reads as no list).
    static std::optional<SentSessionDataContainer> FromJsonText(const std::string& text);
};

}  // namespace ZephyrGM
