/*
 * Times steps and turns records, the stored dictionary, the batch and the upload envelope into
 * JSON text and back. A record's stopwatch runs from construction until Finalize banks its time
 * and fixes the status. PlayerProgress::ToJson and FromJson handle one record, and the containers
 * call them for their elements. The readers return failure for malformed text or a record that
 * doesn't fit, without throwing on a parse error.
 */
#include "kit/backend/PlayerProgress.h"

#include "kit/backend/BackendRequest.h"
#include "kit/runtime/RandomHex.h"

namespace ZephyrGM {

using Json = nlohmann::ordered_json;

PlayerProgress::PlayerProgress(std::string name) : stepName(std::move(name)) { _stopwatch.Start(); }

// Adds to stepDuration, so repeated calls sum up, and each call rounds by itself: 2.5 s banks 2, a
// further 3.5 s banks 4, giving 6. Without the reset the next call would count the same seconds
// again.
void PlayerProgress::SaveDuration() {
    _stopwatch.Stop();
    stepDuration += RoundHalfEven(_stopwatch.ElapsedSeconds());
    _stopwatch.Reset();
}

// Sets the count instead of raising it, since a finished record stands for one attempt; Absorb
// does the summing. Key() includes status, so take the key only after this call: "L001" finished
// with status 1 becomes "L0011".
void PlayerProgress::Finalize(int32_t targetStatus) {
    stepCount = 1;
    status = targetStatus;
    SaveDuration();
}

Json PlayerProgress::ToJson() const {
    Json json;
    json["stepName"] = stepName;
    json["stepCount"] = stepCount;
    json["stepDuration"] = stepDuration;
    json["status"] = status;
    return json;
}

std::optional<PlayerProgress> PlayerProgress::FromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto name = json.find("stepName");
    if (name == json.end() || !name->is_string()) return std::nullopt;
    PlayerProgress record;
    record.stepName = name->get<std::string>();
    // The pairs point into the local record, so each pass checks one member and writes it
    // directly. A number written as 2.0 is refused, because only JSON integers pass the test.
    for (auto [key, field] : {std::pair{"stepCount", &record.stepCount},
                              std::pair{"stepDuration", &record.stepDuration}, std::pair{"status", &record.status}}) {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_number_integer()) return std::nullopt;
        *field = found->get<int32_t>();
    }
    return record;
}

std::string PlayerProgressDictionary::ToJsonText() {
    // Must come first: the loops below dereference m_keys and m_values.
    OnBeforeSerialize();
    Json keys = Json::array();
    Json values = Json::array();
    for (const auto& key : *m_keys) keys.push_back(key);
    for (const auto& value : *m_values) values.push_back(value.ToJson());
    m_keys.reset();
    m_values.reset();
    return Json{{"m_keys", std::move(keys)}, {"m_values", std::move(values)}}.dump();
}

bool PlayerProgressDictionary::FromJsonText(const std::string& text) {
    // With exceptions off, a parse error gives a discarded value, which is not an object and so
    // leaves by the next line.
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object()) return false;
    const auto keys = json.find("m_keys");
    const auto values = json.find("m_values");
    if (keys == json.end() || values == json.end() || !keys->is_array() || !values->is_array()) return false;
    std::vector<std::string> readKeys;
    std::vector<PlayerProgress> readValues;
    for (const auto& key : *keys) {
        if (!key.is_string()) return false;
        readKeys.push_back(key.get<std::string>());
    }
    for (const auto& value : *values) {
        auto record = PlayerProgress::FromJson(value);
        if (!record) return false;
        readValues.push_back(std::move(*record));
    }
    // The members are replaced only after every key and value has been read, which is what keeps
    // the content intact on the earlier false returns.
    m_keys = std::move(readKeys);
    m_values = std::move(readValues);
    OnAfterDeserialize();
    m_keys.reset();
    m_values.reset();
    return true;
}

std::string ProgressBatch::ToJsonText() const {
    Json list = Json::array();
    for (const auto& record : records) list.push_back(record.ToJson());
    return Json{{"requestId", requestId}, {"reached", reached}, {"records", std::move(list)}}.dump();
}

std::optional<ProgressBatch> ProgressBatch::FromJsonText(const std::string& text) {
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto id = json.find("requestId");
    const auto reached = json.find("reached");
    const auto list = json.find("records");
    // The end() tests stand before the dereferences they guard. An empty id is refused because the
    // backend recognises a retry by it.
    if (id == json.end() || !id->is_string() || id->get<std::string>().empty() || reached == json.end() ||
        !reached->is_boolean() || list == json.end() || !list->is_array())
        return std::nullopt;
    ProgressBatch batch;
    batch.requestId = id->get<std::string>();
    batch.reached = reached->get<bool>();
    for (const auto& item : *list) {
        auto record = PlayerProgress::FromJson(item);
        // One unreadable record rejects the whole batch rather than shortening it.
        if (!record) return std::nullopt;
        batch.records.push_back(std::move(*record));
    }
    return batch;
}

std::string ProgressBatch::NewRequestId() { return ZephyrUtils::RandomHex(32); }

std::string PlayerProgressCollection::ToJsonText() const {
    Json list = Json::array();
    for (const auto& record : ProgressList) list.push_back(record.ToJson());
    return Json{{"ProgressList", std::move(list)}}.dump();
}

// Works on the text: {"ProgressList":[...]} becomes {[...]} once the member name is erased, then
// the first and last characters go, leaving [...]. It relies on compact dump() output, with no
// space around the name.
std::string PlayerProgressCollection::UploadPayload(const std::string& collectionJson) {
    std::string text = collectionJson;
    const std::string member = "\"ProgressList\":";
    if (const size_t at = text.find(member); at != std::string::npos) text.erase(at, member.size());
    // Keeps the unsigned size() - 2 below from wrapping round.
    if (text.size() < 2) return "[]";
    return text.substr(1, text.size() - 2);
}

}  // namespace ZephyrGM
