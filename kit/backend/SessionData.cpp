/*
 * Converts impression records and session entries to compact JSON text and back, and names the ad
 * formats. Both readers follow one pattern: text that is no object fails, an object without the
 * list gives an empty container, and an entry of the wrong shape fails the whole read.
 */
#include "kit/backend/SessionData.h"

#include <nlohmann/json.hpp>

namespace ZephyrGM {

using Json = nlohmann::ordered_json;

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::None:
            return "None";
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::RewardedVideo:
            return "RewardedVideo";
        case AdFormat::Native:
            return "Native";
    }
    // Reached only by a number cast to AdFormat that matches no enumerator.
    return "Unknown";
}

std::string ImpressionDataContainer::ToJsonText() const {
    // An explicit array makes an empty list print as []; a default Json would print null.
    Json list = Json::array();
    for (const auto& item : impressionDataList)
        list.push_back({{"n", item.n}, {"f", item.f}, {"c", item.c}, {"r", item.r}});
    return Json{{"impressionDataList", std::move(list)}}.dump();
}

// The try block covers the whole function because value() throws when a member exists with an
// unsuitable type, such as text under "c". The handler turns that into no result, while a missing
// member just takes its default.
std::optional<ImpressionDataContainer> ImpressionDataContainer::FromJsonText(const std::string& text) try {
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    ImpressionDataContainer container;
    const auto list = json.find("impressionDataList");
    // A list member that is not an array is also read as empty.
    if (list == json.end() || !list->is_array()) return container;
    for (const auto& item : *list) {
        if (!item.is_object()) return std::nullopt;
        ImpressionData data;
        data.n = item.value("n", std::string());
        data.f = item.value("f", std::string());
        data.c = item.value("c", 0);
        data.r = item.value("r", 0.0f);
        container.impressionDataList.push_back(std::move(data));
    }
    return container;
} catch (const nlohmann::json::exception&) {
    return std::nullopt;
}

std::string SentSessionDataContainer::ToJsonText() const {
    Json list = Json::array();
    for (const auto& entry : impressionDataList) list.push_back({{"k", entry.k}, {"d", entry.d}, {"i", entry.i}});
    return Json{{"impressionDataList", std::move(list)}}.dump();
}

std::optional<SentSessionDataContainer> SentSessionDataContainer::FromJsonText(const std::string& text) try {
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    SentSessionDataContainer container;
    const auto list = json.find("impressionDataList");
    if (list == json.end() || !list->is_array()) return container;
    for (const auto& item : *list) {
        // Only "k" is required: {"k": "x"} reads with d 0 and an empty i. The contains test must
        // precede item["k"], since indexing a const object needs the key to exist.
        if (!item.is_object() || !item.contains("k") || !item["k"].is_string()) return std::nullopt;
        SentSessionData entry;
        entry.k = item["k"].get<std::string>();
        entry.d = item.value("d", 0);
        // This must be a JSON string holding text; a nested object here throws and the read fails.
        entry.i = item.value("i", std::string());
        container.impressionDataList.push_back(std::move(entry));
    }
    return container;
} catch (const nlohmann::json::exception&) {
    return std::nullopt;
}

}  // namespace ZephyrGM
