/*
 * Keeps the backlog in preferences, one value per record, with _slots mapping record keys to slot
 * numbers in the range from _first up to, but not including, _next. Load has to run before the
 * other calls, since it rebuilds that map and fills the caller's backlog and batch. Put then
 * rewrites or appends records, MoveToBatch shifts some into the batch, and DropBatch removes it.
 * Put, MoveToBatch and Clear group their writes in a transaction.
 */
#include "kit/backend/ProgressQueue.h"

#include <algorithm>

#include "kit/backend/UnreadableValue.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrGM {

using platform::Prefs;

std::string ProgressQueue::SlotKey(int slot) const { return RecordKeyPrefix + std::to_string(slot); }

void ProgressQueue::Load(PlayerProgressDictionary& backlog, std::optional<ProgressBatch>& batch) {
    _slots.clear();
    _first = Prefs::GetInt(FirstKey, 0);
    // A missing or smaller stored end gives an empty range: first 5 with no end reads as 5 to 5.
    _next = std::max(_first, Prefs::GetInt(NextKey, 0));
    std::vector<PlayerProgress> merged;
    for (int slot = _first; slot < _next; ++slot) {
        const std::string key = SlotKey(slot);
        // Gaps are normal: moving slot 4 out of 3, 4 and 5 leaves the range starting at 3.
        if (!Prefs::HasKey(key)) continue;
        const auto record =
            PlayerProgress::FromJson(nlohmann::ordered_json::parse(Prefs::GetString(key), nullptr, false));
        if (!record) {
            SetAsideUnreadable(key, "progress record");
            continue;
        }
        if (PlayerProgress* stored = backlog.Find(record->Key())) {
            // Two slots for one key: fold the later into the earlier.
            stored->Absorb(*record);
            // A copy of the running total. Slots with counts 1, 2 and 3 for one key leave 3 and
            // then 6 here, and the last Put wins.
            merged.push_back(*stored);
            Prefs::DeleteKey(key);
            continue;
        }
        backlog.Add(record->Key(), *record);
        _slots[record->Key()] = slot;
    }
    for (const PlayerProgress& record : merged) Put(record);

    if (Prefs::HasKey(LegacyKey)) {
        PlayerProgressDictionary legacy;
        if (legacy.FromJsonText(Prefs::GetString(LegacyKey))) {
            // Ties the record writes to the removal of LegacyKey. If the old value outlived them,
            // the next Load would absorb it again and double the counts.
            Prefs::Transaction transaction;
            for (const auto& [key, record] : legacy) {
                if (PlayerProgress* stored = backlog.Find(record.Key()))
                    stored->Absorb(record);
                else
                    backlog.Add(record.Key(), record);
                Put(*backlog.Find(record.Key()));
            }
            Prefs::DeleteKey(LegacyKey);
            transaction.Commit();
        } else {
            SetAsideUnreadable(LegacyKey, "progress");
        }
    }

    // Drops whatever the caller passed in, so no stored batch means no batch.
    batch.reset();
    if (Prefs::HasKey(BatchKey)) {
        batch = ProgressBatch::FromJsonText(Prefs::GetString(BatchKey));
        if (!batch) SetAsideUnreadable(BatchKey, "progress batch");
    }
}

void ProgressQueue::Put(const PlayerProgress& merged) {
    const std::string recordKey = merged.Key();
    Prefs::Transaction transaction;
    auto found = _slots.find(recordKey);
    if (found == _slots.end()) {
        // With _next at 7 the record takes slot 7 and 8 is stored as the new end. A known key
        // keeps its slot, and so its place in the order.
        found = _slots.emplace(recordKey, _next++).first;
        Prefs::SetInt(NextKey, _next);
        // A new slot is the highest, so it can change the lowest one only when it is the sole
        // entry.
        if (_slots.size() == 1) UpdateFirst();
    }
    Prefs::SetString(SlotKey(found->second), merged.ToJson().dump());
    transaction.Commit();
}

void ProgressQueue::MoveToBatch(const ProgressBatch& batch, const std::vector<std::string>& keys) {
    // Storing the batch and deleting its records belong together: apart, an interruption could
    // leave a record in both places or in neither.
    Prefs::Transaction transaction;
    Prefs::SetString(BatchKey, batch.ToJsonText());
    for (const std::string& recordKey : keys) {
        const auto found = _slots.find(recordKey);
        if (found == _slots.end()) continue;
        Prefs::DeleteKey(SlotKey(found->second));
        _slots.erase(found);
    }
    // Must follow the erasures, because it scans what is left in _slots.
    UpdateFirst();
    transaction.Commit();
}

void ProgressQueue::PutBatch(const ProgressBatch& batch) { Prefs::SetString(BatchKey, batch.ToJsonText()); }

void ProgressQueue::DropBatch() { Prefs::DeleteKey(BatchKey); }

void ProgressQueue::Clear() {
    Prefs::Transaction transaction;
    for (const auto& [recordKey, slot] : _slots) Prefs::DeleteKey(SlotKey(slot));
    _slots.clear();
    for (const char* key : {FirstKey, NextKey, BatchKey, LegacyKey}) Prefs::DeleteKey(key);
    // Numbering restarts at slot 0, matching what Load reads when the range keys are absent.
    _first = 0;
    _next = 0;
    transaction.Commit();
}

bool ProgressQueue::Empty() const { return _slots.empty() && !Prefs::HasKey(BatchKey) && !Prefs::HasKey(LegacyKey); }

// Starting from _next makes an empty backlog an empty range. Slots 4 and 6 with _next 7 give 4; no
// slots give 7.
void ProgressQueue::UpdateFirst() {
    int first = _next;
    for (const auto& [recordKey, slot] : _slots) first = std::min(first, slot);
    _first = first;
    Prefs::SetInt(FirstKey, _first);
}

}  // namespace ZephyrGM
