/*
 * Checks a lenient JSON reader and the value and object types it produces. The reading rules are
 * table rows: one parameterised test parses the text, turns the tree back into compact text with
 * Dump and compares that with the expected string. The other tests cover what such rows can't show
 * well, such as nesting limits, lookups, typed access on the wrong type, and copies and
 * assignments between parts of one tree. Malformed input is expected to give null or a neutral
 * value.
 */
#include "kit/runtime/Json.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <string>

using ZephyrUtils::Json;
using ZephyrUtils::JsonList;
using ZephyrUtils::JsonObject;
using ZephyrUtils::JsonType;
using ZephyrUtils::JsonValue;

namespace {

// Compact text of a value that keeps integers and doubles apart (a double always shows a
// decimal point or exponent) and lists object members in their stored order.
std::string Dump(const JsonValue& value) {
    // There is no default label, so a compiler can warn about a type without a case; such a type
    // would reach the question mark at the end.
    switch (value.Type()) {
        case JsonType::Null:
            return "null";
        case JsonType::Bool:
            return value.AsBool() ? "true" : "false";
        case JsonType::Int:
            return std::to_string(value.AsInt());
        case JsonType::Double: {
            char buffer[64];
            // to_chars writes the shortest text that reads back to the same double and adds no
            // terminator, so the string is built from the returned end pointer.
            auto end = std::to_chars(buffer, buffer + sizeof buffer, value.AsDouble()).ptr;
            std::string text(buffer, end);
            // Whole doubles come out without a point, so 12.0 would print as 12 like an integer.
            // The search also leaves exponents, inf and nan unchanged.
            if (text.find_first_of(".en") == std::string::npos) text += ".0";
            return text;
        }
        case JsonType::String: {
            std::string out = "\"";
            // The unsigned type matters for the comparison with 0x20: as a negative signed char,
            // each byte of a UTF-8 sequence would pass it and be written as an escape.
            for (unsigned char c : value.AsString()) {
                if (c == '"' || c == '\\') {
                    out += '\\';
                    out += static_cast<char>(c);
                } else if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\x%02x", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
            }
            return out + "\"";
        }
        case JsonType::List: {
            std::string out = "[";
            // A size above one means that something already follows the opening bracket, which is
            // when a comma is needed.
            for (const JsonValue& element : value.AsList()) out += (out.size() > 1 ? "," : "") + Dump(element);
            return out + "]";
        }
        case JsonType::Object: {
            std::string out = "{";
            for (const auto& [key, member] : value.AsObject()) {
                out += (out.size() > 1 ? ",\"" : "\"") + key + "\":" + Dump(member);
            }
            return out + "}";
        }
    }
    return "?";
}

struct Case {
    const char* name;
    std::string text;
    std::string expected;  // Dump of the result; "null" is also none
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in place of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class JsonReading : public testing::TestWithParam<Case> {};

TEST_P(JsonReading, GivesTheExpectedTree) {
    const Case& c = GetParam();
    EXPECT_EQ(Dump(Json::Deserialize(c.text)), c.expected) << "text: " << c.text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, JsonReading, testing::Values(
    Case{"IntegerIs64Bit", "12", "12"},
    Case{"DecimalPointMakesADouble", "12.0", "12.0"},
    Case{"NegativeInteger", "-7", "-7"},
    Case{"True", "true", "true"},
    Case{"False", "false", "false"},
    Case{"Null", "null", "null"},
    Case{"String", R"("abc")", R"("abc")"},
    Case{"EmptyContainers", R"([[],{}])", R"([[],{}])"},
    Case{"NestedTree", R"({"a":[1,2.5,"x",null,true],"b":{"c":false}})", R"({"a":[1,2.5,"x",null,true],"b":{"c":false}})"},
    Case{"RepeatedKeyKeepsLastValue", R"({"a":1,"a":2})", R"({"a":2})"},
    Case{"RepeatedKeyKeepsFirstPosition", R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"}
));

// Reading stops after the first complete value, so what follows is no error: 12 13 gives 12. White
// space includes multi-byte characters such as U+00A0 and U+3000, and U+2028 also ends a number,
// which splits 12 and 3 into two elements. A byte order mark is not white space and makes the
// result null.
INSTANTIATE_TEST_SUITE_P(Framing, JsonReading, testing::Values(
    Case{"TrailingTextIgnored", R"({"a":1} garbage)", R"({"a":1})"},
    Case{"SecondValueIgnored", "12 13", "12"},
    Case{"ExtraCloserIgnored", "[1]]", "[1]"},
    Case{"TextAfterStringIgnored", R"("x"y)", R"("x")"},
    Case{"LeadingWhiteSpace", " \n\t\r\v\f 5", "5"},
    Case{"UnicodeWhiteSpaceSkipped", "\xC2\xA0\xE2\x80\x83\xE3\x80\x80[1]", "[1]"},
    Case{"UnicodeWhiteSpaceEndsANumber", "[12\xE2\x80\xA8" "3]", "[12,3]"},
    Case{"ControlCharacterIsNoWhiteSpace", "\x01" "5", "null"},
    Case{"ByteOrderMarkIsNoWhiteSpace", "\xEF\xBB\xBF{}", "null"},
    Case{"EmptyText", "", "null"},
    Case{"OnlyWhiteSpace", "   ", "null"}
));

// Commas are optional filler between elements and members, so missing, doubled, leading and
// trailing ones are accepted. They are not skipped where a member value or the top value must
// start: {"a":,"b":1} reads a as null and goes on to b, and ,5 gives null.
INSTANTIATE_TEST_SUITE_P(Commas, JsonReading, testing::Values(
    Case{"ArrayCommasAnywhere", "[,1,,2,]", "[1,2]"},
    Case{"ObjectCommasAnywhere", R"({,"a":1,,"b":2,})", R"({"a":1,"b":2})"},
    Case{"ArrayWithoutCommas", "[1 2 \"x\"]", R"([1,2,"x"])"},
    Case{"ObjectWithoutCommas", R"({"a":1 "b":2})", R"({"a":1,"b":2})"},
    Case{"CommaInValuePositionIsNone", R"({"a":,"b":1})", R"({"a":null,"b":1})"},
    Case{"CommaAtTopIsNone", ",5", "null"}
));

INSTANTIATE_TEST_SUITE_P(Strings, JsonReading, testing::Values(
    Case{"SimpleEscapes", R"("\"\\\/\b\f\n\r\t")", "\"\\\"\\\\/\\x08\\x0c\\x0a\\x0d\\x09\""},
    Case{"UnicodeEscapes", R"("\u0041\u00e9\u20AC")", "\"A\xC3\xA9\xE2\x82\xAC\""},
    Case{"SurrogatePairIsOneCharacter", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
    Case{"LoneSurrogateIsReplacement", R"("\ud83dx\ude00")", "\"\xEF\xBF\xBDx\xEF\xBF\xBD\""},
    Case{"NulEscape", R"("a\u0000b")", "\"a\\x00b\""},
    Case{"OtherEscapeDropped", R"("a\qb\'c")", R"("abc")"},
    Case{"EscapedMultiByteCharacterDroppedWhole", "\"a\\\xC3\xA9" "b\"", R"("ab")"},
    Case{"ShortUnicodeEscapeDropped", R"(["a\u12x","b\u12"])", R"(["a12x","b12"])"},
    Case{"UnclosedStringEndsAtEnd", R"("abc)", R"("abc")"},
    Case{"UnclosedStringAfterEscape", R"("ab\n)", "\"ab\\x0a\""},
    Case{"BackslashAtEnd", R"("ab\)", R"("ab")"},
    Case{"RawUtf8Kept", "\"h\xC3\xA9llo\"", "\"h\xC3\xA9llo\""},
    Case{"LongStringWithEscapeLate", "\"" + std::string(40, 'x') + "\\n" + std::string(20, 'y') + "\"",
         "\"" + std::string(40, 'x') + "\\x0a" + std::string(20, 'y') + "\""},
    Case{"EscapedKey", R"({"k\u0031":1})", R"({"k1":1})"},
    Case{"EmbeddedJsonText", R"({"settings":"{\"a\":1}"})", R"({"settings":"{\"a\":1}"})"}
));

// The decimal point alone picks the type: 1e5 is the integer 100000, 1.5e3 the double 1500.0. An
// integer must come out whole, so 150e-1 is 15 while 15e-1 is 0. A number runs up to the next
// break, letters included, and a run that is malformed or too large gives zero without harming the
// list around it: [1x 2] is [0,2].
INSTANTIATE_TEST_SUITE_P(Numbers, JsonReading, testing::Values(
    Case{"ExponentWithoutPointIsInteger", "1e5", "100000"},
    Case{"ExponentWithPointIsDouble", "1.5e3", "1500.0"},
    Case{"NegativeExponentDouble", "2.5E-3", "0.0025"},
    Case{"WholeNegativeExponentInteger", "150e-1", "15"},
    Case{"FractionalExponentIntegerIsZero", "15e-1", "0"},
    Case{"TrailingSignInteger", "12-", "-12"},
    Case{"TrailingSignDouble", "2.5-", "-2.5"},
    Case{"LeadingZeros", "007", "7"},
    Case{"PointWithoutFraction", "1.", "1.0"},
    Case{"PointWithoutIntegerPart", "-.5", "-0.5"},
    Case{"Int64Max", "9223372036854775807", "9223372036854775807"},
    Case{"Int64Min", "-9223372036854775808", "-9223372036854775808"},
    Case{"Int64OverflowIsZero", "9223372036854775808", "0"},
    Case{"NineteenDigits", "1234567890123456789", "1234567890123456789"},
    Case{"DoubleOverflowIsZero", "1.0e400", "0.0"},
    Case{"GarbageIntegerIsZero", "12abc", "0"},
    Case{"GarbageDoubleIsZero", "1.2.3", "0.0"},
    Case{"LoneMinusIsZero", "-", "0"},
    Case{"NumberEndsAtBreak", R"({"a":12,"b":-3.5})", R"({"a":12,"b":-3.5})"},
    Case{"NumberRunIncludesLetters", "[1x 2]", "[0,2]"},
    Case{"PlusCannotStartAValue", "+1", "null"}
));

// How far a failure spreads depends on its place: an unknown word voids the list it stands in, but
// as a member value it just makes that member null. A malformed inner value becomes null and
// reading resumes where it stopped, without a skip to the matching closer. In {"x":[1,xyz],"y":2}
// the leftover ] then breaks the outer object, while [1 xyz "y":2 leaves no bracket behind and y
// is read.
INSTANTIATE_TEST_SUITE_P(Malformed, JsonReading, testing::Values(
    Case{"MemberWithoutColon", R"({"a" 1})", "null"},
    Case{"KeyWithoutValueOrColon", R"({"a":1,"b"})", "null"},
    Case{"ObjectNotClosed", R"({"a":1)", "null"},
    Case{"ArrayNotClosed", "[1,2", "null"},
    Case{"UnquotedKey", "{a:1}", "null"},
    Case{"NumberKey", "{1:2}", "null"},
    Case{"DoubleColon", R"({"a"::1})", "null"},
    Case{"ValueMissingAtEnd", R"({"a":})", "null"},
    Case{"UnknownWord", "xyz", "null"},
    Case{"TruncatedWord", "tru", "null"},
    Case{"WordRunsOn", "truex", "null"},
    Case{"UnknownWordInArrayFailsTheArray", "[1,xyz]", "null"},
    Case{"UnknownWordAsMemberValueIsNone", R"({"a":xyz,"b":1})", R"({"a":null,"b":1})"},
    Case{"MalformedInnerObjectIsNone", R"([{"a"},5])", "[null,5]"},
    Case{"MalformedInnerArrayIsNone", R"({"x":[1 xyz "y":2})", R"({"x":null,"y":2})"},
    Case{"ReadingGoesOnAfterAMalformedInnerValue", R"({"x":[1,xyz],"y":2})", "null"},
    Case{"StrayBraceInArrayIsNone", "[}]", "[null]"},
    Case{"ColonInArrayIsNone", "[1:2]", "[1,null,2]"},
    Case{"CloserAtTop", "}", "null"},
    Case{"ColonAtTop", ":", "null"}
));
// clang-format on

TEST(Json, AbsentTextIsNone) {
    // The cast selects the C-string form, where a null pointer counts as absent text.
    EXPECT_TRUE(Json::Deserialize(static_cast<const char*>(nullptr)).IsNull());
    EXPECT_EQ(Json::Deserialize("[1]").Size(), 1u);
}

TEST(Json, NumberTypesFollowTheDecimalPoint) {
    JsonValue twelve = Json::Deserialize("12");
    JsonValue twelvePointZero = Json::Deserialize("12.0");
    EXPECT_TRUE(twelve.IsInt());
    EXPECT_EQ(twelve.AsInt(), 12);
    EXPECT_TRUE(twelvePointZero.IsDouble());
    EXPECT_EQ(twelvePointZero.AsDouble(), 12.0);
    // Equality compares the type as well, so the same quantity as integer and as double differs.
    EXPECT_FALSE(twelve == twelvePointZero);
}

TEST(Json, NestingUpToTheLimitIsRead) {
    std::string text = std::string(Json::MaxDepth, '[') + std::string(Json::MaxDepth, ']');
    JsonValue value = Json::Deserialize(text);
    int depth = 0;
    for (const JsonValue* v = &value; v->IsList(); v = &(*v)[0]) {
        ++depth;
        // The innermost list is counted first and has no element to step into, so the loop must
        // end before it indexes it.
        if (v->Size() == 0) break;
    }
    EXPECT_EQ(depth, Json::MaxDepth);
}

TEST(Json, NestingBeyondTheLimitIsNone) {
    std::string justOver = std::string(Json::MaxDepth + 1, '[') + std::string(Json::MaxDepth + 1, ']');
    EXPECT_TRUE(Json::Deserialize(justOver).IsNull());
    std::string objects;
    for (int i = 0; i <= Json::MaxDepth; ++i) objects += "{\"a\":";
    objects += "1" + std::string(Json::MaxDepth + 1, '}');
    // Too much depth is stricter than other inner faults: the whole text fails, where a malformed
    // inner object would have given [null,2].
    EXPECT_TRUE(Json::Deserialize("[" + objects + ",2]").IsNull());
    // Far deeper than any stack would take recursively.
    EXPECT_TRUE(Json::Deserialize(std::string(1'000'000, '[')).IsNull());
    // The reader recovers for the next text.
    EXPECT_EQ(Dump(Json::Deserialize("[1,[2]]")), "[1,[2]]");
}

TEST(Json, LargeObjectKeepsOrderDeduplicatesAndFinds) {
    std::string text = "{";
    for (int i = 0; i < 200; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The two repeated keys take the later value but keep their place, so the size stays 200 and
    // the loop at the end still meets k0 to k199 in order.
    text += R"("k5":"again","k199":null})";
    JsonValue value = Json::Deserialize(text);
    ASSERT_TRUE(value.IsObject());
    EXPECT_EQ(value.Size(), 200u);
    EXPECT_EQ(value["k5"].AsString(), "again");
    // Find tells a stored null from an absent key: the first gives a pointer to a null value, the
    // second a null pointer.
    EXPECT_TRUE(value.Find("k199")->IsNull());
    EXPECT_EQ(value["k150"].AsInt(), 150);
    EXPECT_EQ(value.Find("k200"), nullptr);
    int position = 0;
    for (const auto& [key, member] : value.AsObject()) EXPECT_EQ(key, "k" + std::to_string(position++));
}

TEST(JsonValue, TypedReadersGiveNeutralResultsOnMismatch) {
    JsonValue value = Json::Deserialize(R"({"i":3,"d":2.5,"s":"t","b":true,"l":[1],"o":{"x":1}})");
    EXPECT_EQ(value["i"].AsInt(), 3);
    EXPECT_EQ(value["i"].AsDouble(), 3.0);  // integers widen
    EXPECT_EQ(value["d"].AsInt(-1), -1);    // doubles do not truncate
    EXPECT_EQ(value["s"].AsInt(), 0);
    EXPECT_EQ(value["i"].AsString("none"), "none");
    EXPECT_FALSE(value["s"].AsBool());
    EXPECT_TRUE(value["b"].AsBool());
    EXPECT_TRUE(value["o"].AsList().empty());
    EXPECT_TRUE(value["l"].AsObject().Empty());
    EXPECT_EQ(value["l"][0].AsInt(), 1);
    EXPECT_TRUE(value["l"][1].IsNull());
    // A missing member reads as a null value that can be indexed again, so a path through absent
    // levels needs no checks in between.
    EXPECT_TRUE(value["missing"]["deeper"][3].IsNull());
    EXPECT_EQ(value["o"]["x"].AsInt(), 1);
    EXPECT_EQ(value["s"].Find("x"), nullptr);
    EXPECT_EQ(value["s"].Size(), 0u);
    EXPECT_TRUE(value["d"].IsNumber());
}

TEST(JsonValue, AssigningAPartOfItselfKeepsThatPart) {
    JsonValue tree = Json::Deserialize(R"({"a":{"b":[1,"long enough to live on the heap"]}})");
    // The source lies inside the tree being overwritten, so the assignment must secure that part
    // before it releases the old content.
    tree = tree["a"];
    EXPECT_EQ(Dump(tree), R"({"b":[1,"long enough to live on the heap"]})");
    // The same hazard with a move: the member belongs to the object that this assignment replaces.
    tree = std::move(*tree.GetObject()->Find("b"));
    EXPECT_EQ(Dump(tree), R"([1,"long enough to live on the heap"])");
    JsonValue copy = tree;
    // Copies are independent, so growing the original leaves the copy at two elements.
    tree.GetList()->push_back(JsonValue(2.5));
    EXPECT_EQ(copy.Size(), 2u);
    EXPECT_EQ(Dump(tree), R"([1,"long enough to live on the heap",2.5])");
}

TEST(JsonObject, SetReplacesInPlaceAndKeepsLookupsRightAsItGrows) {
    JsonObject object;
    for (int i = 0; i < 100; ++i) object.Set("key" + std::to_string(i), JsonValue(i));
    object.Set("key3", JsonValue("three"));
    EXPECT_EQ(object.Size(), 100u);
    EXPECT_EQ(object.begin()[3].second.AsString(), "three");
    // Looking up each key after the insertions would expose an index left stale by growth.
    for (int i = 0; i < 100; ++i) {
        ASSERT_NE(object.Find("key" + std::to_string(i)), nullptr) << i;
    }
    JsonObject copy = object;
    object.Set("key50", JsonValue(false));
    EXPECT_EQ(copy.Find("key50")->AsInt(), 50);
    // The fallback of true makes this strict: a value that was not a boolean would give true and
    // fail.
    EXPECT_FALSE(object.Find("key50")->AsBool(true));
    EXPECT_FALSE(copy == object);
    copy.Set("key50", JsonValue(false));
    EXPECT_TRUE(copy == object);
}

TEST(JsonObject, EqualityIgnoresMemberOrder) {
    EXPECT_EQ(Json::Deserialize(R"({"a":1,"b":[2]})"), Json::Deserialize(R"({"b":[2],"a":1})"));
    EXPECT_FALSE(Json::Deserialize(R"({"a":1})") == Json::Deserialize(R"({"a":1,"b":2})"));
}

}  // namespace
