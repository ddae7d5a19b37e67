/*
 * Checks a dictionary that keeps insertion order and passes through serialisation as two parallel
 * arrays, one of keys and one of values. OnBeforeSerialize fills these optional members from the
 * entries, and OnAfterDeserialize rebuilds the entries from them and then releases them. A derived
 * type can override GetValue and SetValue to store values in another form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/runtime/SerializableDictionary.h"

using ZephyrUtils::SerializableDictionary::SerializableDictionary;
using ZephyrUtils::SerializableDictionary::SerializableDictionaryBase;

namespace {

enum class MiniGameType { Swim = 0, Climb = 1, Run = 2 };
using MiniGameValueDictionary = SerializableDictionary<MiniGameType, float>;

// Stores each value as its text, to exercise the conversion hooks.
struct TextStoredDictionary : SerializableDictionaryBase<std::string, int, std::string> {
protected:
    int GetValue(const std::vector<std::string>& storage, size_t i) const override { return std::stoi(storage[i]); }
    // Assigns to slot i without growing the storage, so the caller must have sized it. GetValue is
    // the inverse: 5 is stored as text and stoi brings it back.
    void SetValue(std::vector<std::string>& storage, size_t i, const int& value) const override {
        storage[i] = std::to_string(value);
    }
};

}  // namespace

TEST(SerializableDictionary, SerialiseWritesBothArraysInEnumerationOrder) {
    MiniGameValueDictionary d;
    d[MiniGameType::Run] = 1.0f;
    d[MiniGameType::Swim] = 2.0f;
    d[MiniGameType::Climb] = 3.0f;
    d.OnBeforeSerialize();
    ASSERT_TRUE(d.m_keys && d.m_values);
    // Run was added first, so it leads although its number is the highest. The same index in both
    // arrays describes one entry.
    EXPECT_EQ(*d.m_keys, (std::vector{MiniGameType::Run, MiniGameType::Swim, MiniGameType::Climb}));
    EXPECT_EQ(*d.m_values, (std::vector{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(d.Count(), 3u);
}

TEST(SerializableDictionary, DeserialiseRefillsFromTheArraysAndDropsThem) {
    MiniGameValueDictionary d;
    // This entry must vanish, because the arrays replace the content and are not merged into it.
    d[MiniGameType::Climb] = 9.0f;
    d.m_keys = {MiniGameType::Swim, MiniGameType::Run, MiniGameType::Swim};
    d.m_values = {1.0f, 2.0f, 3.0f};
    d.OnAfterDeserialize();
    EXPECT_FALSE(d.m_keys);
    EXPECT_FALSE(d.m_values);
    EXPECT_EQ(d.Count(), 2u);
    EXPECT_FALSE(d.ContainsKey(MiniGameType::Climb));
    EXPECT_EQ(d.At(MiniGameType::Swim), 3.0f);  // a repeated key keeps its last value
    EXPECT_EQ(d.At(MiniGameType::Run), 2.0f);
}

TEST(SerializableDictionary, MismatchedOrMissingArraysLeaveTheDictionary) {
    MiniGameValueDictionary d;
    d[MiniGameType::Climb] = 9.0f;
    d.m_keys = {MiniGameType::Swim};
    d.m_values = {1.0f, 2.0f};
    d.OnAfterDeserialize();
    EXPECT_EQ(d.Count(), 1u);
    EXPECT_EQ(d.At(MiniGameType::Climb), 9.0f);
    // After a length mismatch the arrays stay as well, unlike after a successful load.
    EXPECT_TRUE(d.m_keys);

    MiniGameValueDictionary onlyValues;
    onlyValues[MiniGameType::Run] = 4.0f;
    onlyValues.m_values = std::vector<float>{1.0f};
    // Values without keys are ignored in the same way, so the entry added above survives.
    onlyValues.OnAfterDeserialize();
    EXPECT_EQ(onlyValues.At(MiniGameType::Run), 4.0f);
}

TEST(SerializableDictionary, StorageConversionRoundTrips) {
    TextStoredDictionary d;
    d["a"] = 5;
    d["b"] = -2;
    d.OnBeforeSerialize();
    EXPECT_EQ(*d.m_values, (std::vector<std::string>{"5", "-2"}));
    d.Clear();
    d.OnAfterDeserialize();
    EXPECT_EQ(d.At("a"), 5);
    EXPECT_EQ(d.At("b"), -2);
}

TEST(SerializableDictionary, DictionaryOperationsBehaveAsUsual) {
    SerializableDictionary<std::string, int> d;
    d.Add("x", 1);
    EXPECT_THROW(d.Add("x", 2), std::invalid_argument);
    EXPECT_THROW(d.At("missing"), std::out_of_range);
    EXPECT_TRUE(d.Remove("x"));
    EXPECT_FALSE(d.Remove("x"));
    d["b"] = 2;
    d["a"] = 1;
    std::vector<std::string> order;
    for (auto& [k, v] : d) order.push_back(k);
    // Enumeration follows insertion, not the sort order of the keys.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
}
