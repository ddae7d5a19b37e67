#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/backend/Stopwatch.h"
#include "kit/runtime/SerializableDictionary.h"

namespace ZephyrGM {

// One tracked step ("GameStart" or "L001" ...): finished attempts merged by name and outcome.
class PlayerProgress {
public:
    // Read back from storage: stopwatch stopped.
    PlayerProgress() = default;
    // Starts the stopwatch at once.
    explicit PlayerProgress(std::string name);

    std::string stepName;
    int32_t stepCount = 0;
    int32_t stepDuration = 0;
    int32_t status = 0;

    // stepName followed by status in decimal ("L0031").
    std::string Key() const { return stepName + std::to_string(status); }

    void Pause() { _stopwatch.Stop(); }
    void Resume() { _stopwatch.Start(); }
    bool IsRunning() const { return _stopwatch.IsRunning(); }
    // Banks the stopwatch's seconds (rounded, halves to even) into stepDuration and clears it.
    void SaveDuration();
    // stepCount 1, status targetStatus, time banked.
    void Finalize(int32_t targetStatus);
    // Adds the attempts and seconds of another record of the same key.
    void Absorb(const PlayerProgress& other) {
        stepCount += other.stepCount;
        stepDuration += other.stepDuration;
    }

    // {"stepName", "stepCount", "stepDuration", "status"} in this order.
    nlohmann::ordered_json ToJson() const;
    // None when the object lacks a field or holds one of the wrong type.
    static std::optional<PlayerProgress> FromJson(const nlohmann::ordered_json& json);

private:
    Stopwatch _stopwatch;
};

// Step name (or record key) to record, stored as {"m_keys": [...], "m_values": [...]}.
class PlayerProgressDictionary
    : public ZephyrUtils::SerializableDictionary::SerializableDictionary<std::string, PlayerProgress> {
public:
    std::string ToJsonText();
    // Replaces the content with the stored form; false (content unchanged) when the text is not
    // that form.
    bool FromJsonText(const std::string& text);
};

// Finished records sent together under one request id until the backend accepts them; every
// retry carries the same id, so a backend that stored the first attempt does not store it again.
struct ProgressBatch {
    std::string requestId;
    // An attempt may have reached the backend: from then on the records are fixed.
    bool reached = false;
    std::vector<PlayerProgress> records;

    // {"requestId": ..., "reached": ..., "records": [...]}
    std::string ToJsonText() const;
    static std::optional<ProgressBatch> FromJsonText(const std::string& text);
    // 32 random hex digits.
    static std::string NewRequestId();
};

// The upload envelope: one member, ProgressList.
struct PlayerProgressCollection {
    std::vector<PlayerProgress> ProgressList;

    // {"ProgressList":[...]}
    std::string ToJsonText() const;
    // The JSON array of the records alone: the member name and the object's braces cut off.
    static std::string UploadPayload(const std::string& collectionJson);
};

}  // namespace ZephyrGM
