#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/backend/PlayerProgress.h"

namespace ZephyrGM {

// Where finished progress waits on the device until the backend accepts it. Each backlog record
// has a key of its own ("gmPlayerProgress.<n>", n from "gmPlayerProgressFirst" up to
// "gmPlayerProgressNext"), so a level end writes one record however many are waiting; the batch
// being sent is kept under "gmPlayerProgressBatch".
class ProgressQueue {
public:
    // The whole-dictionary form earlier versions stored; read once and moved into the backlog.
    static constexpr const char* LegacyKey = "gmPlayerProgress";
    static constexpr const char* RecordKeyPrefix = "gmPlayerProgress.";
    static constexpr const char* FirstKey = "gmPlayerProgressFirst";
    static constexpr const char* NextKey = "gmPlayerProgressNext";
    static constexpr const char* BatchKey = "gmPlayerProgressBatch";

    // Reads what earlier runs left: the backlog in its order (merged by record key) and the
    // batch. Values that cannot be read are set aside.
    void Load(PlayerProgressDictionary& backlog, std::optional<ProgressBatch>& batch);
    // Stores the backlog's record under record.Key() (the merged value), appending a new key.
    void Put(const PlayerProgress& merged);
    // Stores batch and removes the backlog records of keys (the oldest), together.
    void MoveToBatch(const ProgressBatch& batch, const std::vector<std::string>& keys);
    void PutBatch(const ProgressBatch& batch);
    void DropBatch();
    // Removes everything stored.
    void Clear();
    // Nothing waits on the device.
    bool Empty() const;

private:
    std::string SlotKey(int slot) const;
    void UpdateFirst();

    std::unordered_map<std::string, int> _slots;  // record key -> slot
    int _first = 0;
    int _next = 0;
};

}  // namespace ZephyrGM
