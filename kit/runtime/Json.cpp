/*
 * Reads JSON text leniently into a JsonValue tree in one forward pass. Deserialize sets up a
 * Reader over buffers kept per thread; ReadDocument takes one token, and ReadInto recurses through
 * ReadObject and ReadArray. Both stack their children at the end of a shared buffer, remember
 * where their own part begins, and move that part out at the closing bracket. The cursor _cur is
 * shared by all the read methods, each of which leaves it just past what it consumed. Unfinished
 * containers come back as an empty value, and nesting that is too deep empties the whole result.
 */
#include "kit/runtime/Json.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>

namespace ZephyrUtils {

namespace {

// Character classes of the reader. White space is the .NET set: ASCII 9-13 and 32 here, the
// Unicode separators through UnicodeSpaceLength.
constexpr uint8_t ClassSpace = 1;
// The classes are separate bits so that one mask can test for two of them, but a byte has at most
// one, which is why comparing with == works too.
constexpr uint8_t ClassBreak = 2;  // one of {}[],:"
constexpr uint8_t ClassHigh = 4;   // a byte of a multi-byte UTF-8 sequence

// Runs at compile time; bytes left at 0 are ordinary word characters, such as letters and digits.
constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = 9; c <= 13; ++c) classes[c] = ClassSpace;
    classes[' '] = ClassSpace;
    for (char c : std::string_view("{}[],:\"")) classes[static_cast<unsigned char>(c)] = ClassBreak;
    for (int c = 0x80; c < 0x100; ++c) classes[c] = ClassHigh;
    return classes;
}

constexpr std::array<uint8_t, 256> Classes = MakeClasses();

// The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
uint8_t ClassOf(char c) { return Classes[static_cast<unsigned char>(c)]; }

// Length of the Unicode white-space character at p (U+0085, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000), or 0.
size_t UnicodeSpaceLength(const char* p, const char* end) {
    auto at = [p](size_t i) { return static_cast<unsigned char>(p[i]); };
    // The caller guarantees at least one byte at p; the later ones are read only after this count
    // shows that they exist.
    ptrdiff_t left = end - p;
    switch (at(0)) {
        case 0xC2:
            return left >= 2 && (at(1) == 0x85 || at(1) == 0xA0) ? 2 : 0;
        case 0xE1:
            return left >= 3 && at(1) == 0x9A && at(2) == 0x80 ? 3 : 0;
        case 0xE2:
            if (left < 3) return 0;
            if (at(1) == 0x80 &&
                ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF)) {
                return 3;
            }
            return at(1) == 0x81 && at(2) == 0x9F ? 3 : 0;
        case 0xE3:
            return left >= 3 && at(1) == 0x80 && at(2) == 0x80 ? 3 : 0;
        default:
            return 0;
    }
}

// First '"' or '\\' in [p, end), or end; eight bytes at a time.
const char* FindQuoteOrBackslash(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t Ones = 0x0101010101010101ull;
        constexpr uint64_t Highs = 0x8080808080808080ull;
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // XOR turns a matching byte into zero, and the subtraction below sets the high bit of
            // a zero byte. A borrow can also mark a byte above a real match, but never one below
            // the first, so the lowest mark is right.
            uint64_t quotes = word ^ (Ones * '"');
            uint64_t slashes = word ^ (Ones * '\\');
            uint64_t hits = (((quotes - Ones) & ~quotes) | ((slashes - Ones) & ~slashes)) & Highs;
            // The first byte in memory is the lowest in a little-endian word: a match at byte 2
            // sets bit 23, and 23 >> 3 is 2. On other byte orders the plain loop below does all
            // the work.
            if (hits != 0) return p + (std::countr_zero(hits) >> 3);
            p += 8;
        }
    }
    while (p < end && *p != '"' && *p != '\\') ++p;
    return p;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at p, or -1.
int32_t ReadHex4(const char* p, const char* end) {
    // Checked first, so that a text cut off inside an escape is not read past its end. The largest
    // value is 0xFFFF, so -1 can't be mistaken for a result.
    if (end - p < 4) return -1;
    int32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = HexDigit(p[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Writes one to four bytes by the size of the code: U+00E9 becomes C3 A9, as 0xE9 >> 6 is 3 and
// its low six bits are 0x29. Surrogates must be resolved before the call, which ReadUnicodeEscape
// does.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        char bytes[] = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
        out.append(bytes, 2);
    } else if (code < 0x10000) {
        char bytes[] = {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (code & 0x3F))};
        out.append(bytes, 3);
    } else {
        char bytes[] = {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                        static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
        out.append(bytes, 4);
    }
}

bool IsDigit(char c) { return static_cast<unsigned>(c - '0') < 10; }

// Whole-number text in the lenient .NET "any" style beyond what from_chars takes: a trailing
// sign, and an exponent as long as the result stays a whole number ("15e2", "150e-1").
bool ParseLenientInteger(std::string_view text, int64_t& result) {
    size_t begin = 0;
    size_t end = text.size();
    if (end == 0) return false;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        begin = 1;
    } else if (text[end - 1] == '-' || text[end - 1] == '+') {
        negative = text[end - 1] == '-';
        --end;
    }
    size_t i = begin;
    while (i < end && IsDigit(text[i])) ++i;
    if (i == begin) return false;
    std::string_view digits = text.substr(begin, i - begin);
    int64_t exponent = 0;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        size_t exponentBegin = i;
        for (; i < end && IsDigit(text[i]); ++i) {
            // The exponent stops growing once it reaches 100000, so a long run of digits can't
            // overflow it, and the value is still far too large to pass the range check below.
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (i == exponentBegin) return false;
        if (negativeExponent) exponent = -exponent;
    }
    if (i != end) return false;

    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    if (digits.empty()) {
        result = 0;
        return true;
    }
    // Trailing zeros move into the exponent, so a negative exponent can cancel out: "150e-1"
    // becomes 15 with exponent 0, while "15e-1" keeps -1 and is refused. The loop ends because the
    // digits left here start with a nonzero one.
    while (digits.back() == '0') {
        digits.remove_suffix(1);
        ++exponent;
    }
    if (exponent < 0 || static_cast<int64_t>(digits.size()) + exponent > 19) return false;
    uint64_t value = 0;
    for (char c : digits) value = value * 10 + static_cast<uint64_t>(c - '0');
    for (int64_t k = 0; k < exponent; ++k) value *= 10;  // at most 19 digits: fits
    // The negative side reaches one further: 2^63 is accepted with a minus sign and refused
    // without.
    uint64_t limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
    if (value > limit) return false;
    // Negating in unsigned arithmetic also works for 2^63, which has no positive int64_t form.
    result = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return true;
}

// Decimal text from_chars refused: the .NET "any" style also takes a trailing sign ("2.5-").
bool ParseLenientDouble(std::string_view text, double& result) {
    // With a leading sign there is no room for a trailing one, and a single character can't hold
    // both a digit and a sign.
    if (text.size() < 2 || text[0] == '-' || text[0] == '+') return false;
    char sign = text.back();
    if (sign != '-' && sign != '+') return false;
    const char* last = text.data() + text.size() - 1;
    double value = 0;
    auto [ptr, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc() || ptr != last) return false;
    result = sign == '-' ? -value : value;
    return true;
}

// The decimal point alone decides the type: "1e5" becomes the integer 100000 and "1.0" a double.
// Text that fits neither form gives zero of its type, so "15e-1" gives integer 0.
JsonValue ParseNumberText(std::string_view text) {
    if (text.find('.') == std::string_view::npos) {
        int64_t value = 0;
        auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && ptr == text.data() + text.size()) return JsonValue(value);
        if (ParseLenientInteger(text, value)) return JsonValue(value);
        return JsonValue(int64_t{0});
    }
    double value = 0;
    auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && ptr == text.data() + text.size()) return JsonValue(value);
    // Out of range (and any other refusal) reads as text that does not parse.
    if (ParseLenientDouble(text, value)) return JsonValue(value);
    return JsonValue(0.0);
}

// Buffers reused between reads: finished lists and objects are moved out of them at their close.
struct Scratch {
    std::vector<JsonValue> elements;
    std::vector<JsonObject::Member> members;

    void Trim() {
        // One large document would otherwise leave its buffers allocated for as long as the thread
        // lives; swapping with an empty vector frees them, which clear() does not.
        constexpr size_t Keep = 4096;
        if (elements.capacity() > Keep) std::vector<JsonValue>().swap(elements);
        if (members.capacity() > Keep) std::vector<JsonObject::Member>().swap(members);
    }
};

class Reader {
public:
    // Keeps pointers into the text and references to the scratch buffers, so both must outlive the
    // reader.
    Reader(std::string_view text, Scratch& scratch)
        : _cur(text.data()), _end(text.data() + text.size()), _elements(scratch.elements), _members(scratch.members) {}

    JsonValue ReadDocument() {
        // Just the first value is read, and text after it is ignored: "1 2" gives 1. Empty text
        // gives null through the End token.
        JsonValue value = ReadByToken(NextToken());
        if (_tooDeep) return {};
        return value;
    }

private:
    enum class Token : uint8_t {
        End,
        ObjectOpen,
        ObjectClose,
        ArrayOpen,
        ArrayClose,
        Colon,
        Comma,
        String,
        Number,
        True,
        False,
        Null,
        Invalid,
    };

    void SkipSpace() {
        // The common case, a cursor already on a visible ASCII character, ends here. High bytes go
        // to the slow path because they may begin a Unicode space.
        if (_cur < _end && (ClassOf(*_cur) & (ClassSpace | ClassHigh)) == 0) return;
        SkipSpaceSlow();
    }

    void SkipSpaceSlow() {
        while (_cur < _end) {
            uint8_t cls = ClassOf(*_cur);
            if (cls == ClassSpace) {
                ++_cur;
            } else if (cls == ClassHigh) {
                size_t length = UnicodeSpaceLength(_cur, _end);
                // A multi-byte character that is no space belongs to a word, so the cursor stays
                // on it.
                if (length == 0) return;
                _cur += length;
            } else {
                return;
            }
        }
    }

    // End of the word starting at p: the next white space or break character.
    const char* WordEnd(const char* p) const {
        while (p < _end) {
            uint8_t cls = ClassOf(*p);
            if (cls & (ClassSpace | ClassBreak)) return p;
            // Testing each high byte is enough even inside a character, since continuation bytes
            // never equal the lead bytes UnicodeSpaceLength looks for.
            if (cls == ClassHigh && UnicodeSpaceLength(p, _end) != 0) return p;
            ++p;
        }
        return p;
    }

    // Punctuation and words are consumed; the openers of values are left for their readers.
    Token NextToken() {
        SkipSpace();
        if (_cur == _end) return Token::End;
        switch (*_cur) {
            case '{':
                return Token::ObjectOpen;
            case '[':
                return Token::ArrayOpen;
            case '"':
                return Token::String;
            case '}':
                ++_cur;
                return Token::ObjectClose;
            case ']':
                ++_cur;
                return Token::ArrayClose;
            case ',':
                ++_cur;
                return Token::Comma;
            case ':':
                ++_cur;
                return Token::Colon;
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                return Token::Number;
            default:
                break;
        }
        const char* start = _cur;
        // White space has been skipped and the break characters were handled above, so the word
        // has at least one byte and the cursor moves on. Words must match exactly: "True" and
        // "nullx" are Invalid.
        _cur = WordEnd(_cur);
        std::string_view word(start, static_cast<size_t>(_cur - start));
        if (word == "true") return Token::True;
        if (word == "false") return Token::False;
        if (word == "null") return Token::Null;
        return Token::Invalid;
    }

    // Reads the value the token starts and hands it to emplace, which constructs it in place.
    template <typename Emplace>
    void ReadInto(Token token, Emplace&& emplace) {
        switch (token) {
            case Token::String:
                emplace(ReadString());
                break;
            case Token::Number: {
                Number number = ReadNumber();
                if (number.isInteger) {
                    emplace(number.integer);
                } else {
                    emplace(number.real);
                }
                break;
            }
            case Token::ObjectOpen:
                // The nested value is finished before emplace runs, so its children have already
                // left the shared buffer when the parent's entry is appended. Appending earlier
                // would place the parent's entry among them.
                emplace(ReadObject());
                break;
            case Token::ArrayOpen:
                emplace(ReadArray());
                break;
            case Token::True:
                emplace(true);
                break;
            case Token::False:
                emplace(false);
                break;
            // Covers null and the tokens that start no value, so {"a":,"b":1} gives a null for a.
            default:
                emplace(nullptr);
                break;
        }
    }

    // Numbers and strings, the common values, without going through NextToken. False when the
    // text at the cursor starts something else.
    template <typename Emplace>
    bool TryReadPlain(Emplace&& emplace) {
        // The caller has already skipped white space; on false nothing is consumed, so NextToken
        // can start from the same character.
        if (_cur == _end) return false;
        char c = *_cur;
        if (IsDigit(c) || c == '-') {
            Number number = ReadNumber();
            if (number.isInteger) {
                emplace(number.integer);
            } else {
                emplace(number.real);
            }
            return true;
        }
        if (c == '"') {
            emplace(ReadString());
            return true;
        }
        return false;
    }

    JsonValue ReadByToken(Token token) {
        JsonValue value;
        // The generic lambda receives each kind of value as it was read: string, integer, double,
        // bool, nullptr or a finished JsonValue.
        ReadInto(token, [&value](auto&& read) { value = JsonValue(std::forward<decltype(read)>(read)); });
        return value;
    }

    JsonValue ReadObject() {
        ++_cur;  // '{'
        // Limits the recursion and with it the stack use. The flag is never cleared, so the
        // containers around this one stop as well and ReadDocument returns an empty value.
        if (++_depth > Json::MaxDepth) {
            _tooDeep = true;
            return {};
        }
        // Members from this index on belong to this object; those below are from enclosing objects
        // that are still open.
        size_t base = _members.size();
        auto emplaceMember = [this](std::string& key) {
            // The key is taken by reference and moved only when its value is ready, so it must
            // stay alive until the read ends.
            return [this, &key](auto&& read) {
                _members.emplace_back(std::move(key), std::forward<decltype(read)>(read));
            };
        };
        for (;;) {
            SkipSpace();
            // Keys are the usual case, so a quote is recognized without a call to NextToken.
            Token token = _cur < _end && *_cur == '"' ? Token::String : NextToken();
            // Commas are skipped wherever a key may stand, so doubled, leading and trailing ones
            // do no harm.
            if (token == Token::Comma) continue;
            if (token == Token::ObjectClose) {
                std::vector<JsonObject::Member> members(
                    std::make_move_iterator(_members.begin() + static_cast<ptrdiff_t>(base)),
                    std::make_move_iterator(_members.end()));
                // The members were moved from, and the empty shells are removed so that the
                // enclosing object's own members are last again.
                _members.erase(_members.begin() + static_cast<ptrdiff_t>(base), _members.end());
                --_depth;
                return JsonValue(JsonObject::FromMembers(std::move(members)));
            }
            if (token != Token::String) break;
            std::string key = ReadString();
            SkipSpace();
            if (_cur < _end && *_cur == ':') {
                ++_cur;
            } else if (NextToken() != Token::Colon) {
                break;
            }
            SkipSpace();
            if (TryReadPlain(emplaceMember(key))) continue;
            ReadInto(NextToken(), emplaceMember(key));
            if (_tooDeep) break;
        }
        // Reached on a missing key, colon or closing brace, or on too much depth: the members read
        // so far are dropped, so {"a":1 without its end gives an empty value and not a partial
        // object.
        _members.erase(_members.begin() + static_cast<ptrdiff_t>(base), _members.end());
        --_depth;
        return {};
    }

    JsonValue ReadArray() {
        ++_cur;  // '['
        if (++_depth > Json::MaxDepth) {
            _tooDeep = true;
            return {};
        }
        // Works as in ReadObject, but on the buffer of elements: in [1,[2,3]] the inner list
        // starts at index 1, takes 2 and 3 out, and is then appended as the element at index 1.
        size_t base = _elements.size();
        auto emplaceElement = [this](auto&& read) { _elements.emplace_back(std::forward<decltype(read)>(read)); };
        for (;;) {
            SkipSpace();
            if (TryReadPlain(emplaceElement)) continue;
            Token token = NextToken();
            // Commas only separate, so [1,,2] and [1 2] both give two elements.
            if (token == Token::Comma) continue;
            if (token == Token::ArrayClose) {
                JsonList list(std::make_move_iterator(_elements.begin() + static_cast<ptrdiff_t>(base)),
                              std::make_move_iterator(_elements.end()));
                _elements.erase(_elements.begin() + static_cast<ptrdiff_t>(base), _elements.end());
                --_depth;
                return JsonValue(std::move(list));
            }
            // The end of the text or an unknown word gives up the whole list, including the
            // elements already read.
            if (token == Token::End || token == Token::Invalid) break;
            ReadInto(token, emplaceElement);
            if (_tooDeep) break;
        }
        _elements.erase(_elements.begin() + static_cast<ptrdiff_t>(base), _elements.end());
        --_depth;
        return {};
    }

    // At the opening quote. A string not closed before the end of the text ends there.
    std::string ReadString() {
        const char* p = ++_cur;
        const char* stop = FindQuoteOrBackslash(p, _end);
        // Without a backslash the string is one slice of the text and is copied in a single step.
        if (stop == _end || *stop == '"') {
            _cur = stop == _end ? _end : stop + 1;
            return std::string(p, stop);
        }
        std::string out;
        out.reserve(static_cast<size_t>(stop - p) + 16);
        out.append(p, stop);
        p = stop;
        // At the top of each round p stands on a quote or a backslash, because the previous round
        // ended at the next of the two. With a\tb the first part is "a", the escape adds a tab,
        // and the search then takes "b".
        while (p < _end) {
            if (*p == '"') {
                ++p;
                break;
            }
            // *p is a backslash.
            if (++p == _end) break;
            char escaped = *p++;
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(escaped);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u':
                    p = ReadUnicodeEscape(p, out);
                    break;
                default:
                    // Any other escaped character is dropped: the whole character, not half of it.
                    if ((static_cast<unsigned char>(escaped) & 0xC0) == 0xC0) {
                        while (p < _end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
                    }
                    break;
            }
            // Starts after the escape, so an escaped quote is not taken for the closing one.
            stop = FindQuoteOrBackslash(p, _end);
            out.append(p, stop);
            p = stop;
        }
        _cur = p;
        return out;
    }

    // After "\u". Four hex digits give one UTF-16 unit; a surrogate pair becomes one character,
    // a lone surrogate U+FFFD. Without four hex digits the escape is dropped.
    const char* ReadUnicodeEscape(const char* p, std::string& out) {
        int32_t unit = ReadHex4(p, _end);
        if (unit < 0) return p;
        p += 4;
        uint32_t code = static_cast<uint32_t>(unit);
        if (code >= 0xD800 && code <= 0xDBFF) {
            // Six characters are needed for a second escape. If it is no low surrogate, p stays
            // before it and it is decoded on its own in the next round.
            int32_t low = _end - p >= 6 && p[0] == '\\' && p[1] == 'u' ? ReadHex4(p + 2, _end) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200,
                // which is 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
                p += 6;
            } else {
                code = 0xFFFD;
            }
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
        return p;
    }

    // The flag isInteger tells which of the two values counts; the other is zero.
    struct Number {
        bool isInteger;
        int64_t integer;
        double real;
    };

    static Number Integer(int64_t value) { return {true, value, 0.0}; }
    static Number Real(double value) { return {false, 0, value}; }

    // High bytes are not taken as an end here. A number followed by a Unicode space therefore goes
    // the slower way, where WordEnd recognizes the space.
    bool AtWordEnd(const char* p) const { return p == _end || (ClassOf(*p) & (ClassSpace | ClassBreak)) != 0; }

    // At '-' or a digit. The number is the word up to the next white space or break character.
    // Plain forms are read here: integers of up to 18 digits, and decimals whose digits fit a
    // double's mantissa with a power of ten that is exact (one correctly rounded operation).
    // Everything else goes through ParseNumberText.
    Number ReadNumber() {
        static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const char* start = _cur;
        const char* p = start;
        bool negative = *p == '-';
        if (negative) ++p;
        const char* integerDigits = p;
        uint64_t mantissa = 0;
        while (p < _end && IsDigit(*p)) {
            // May wrap on long input; the digit counts checked below keep a wrapped mantissa from
            // being used.
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            ++p;
        }
        size_t integerCount = static_cast<size_t>(p - integerDigits);
        if (AtWordEnd(p)) {
            // 18 digits stay below 10^18 and so fit int64_t with either sign. A lone minus has no
            // digits and goes on to ParseNumberText, which makes it 0.
            if (integerCount > 0 && integerCount <= 18) {
                _cur = p;
                int64_t whole = static_cast<int64_t>(mantissa);
                return Integer(negative ? -whole : whole);
            }
        } else if (*p == '.') {
            const char* fractionDigits = ++p;
            while (p < _end && IsDigit(*p)) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                ++p;
            }
            size_t digitCount = integerCount + static_cast<size_t>(p - fractionDigits);
            // Counts the digits after the point: 2.75 has mantissa 275 and exponent -2, so it is
            // computed as 275 / 100.
            int exponent = -static_cast<int>(p - fractionDigits);
            if (p < _end && (*p == 'e' || *p == 'E') && digitCount > 0) {
                const char* q = p + 1;
                bool negativeExponent = q < _end && *q == '-';
                if (q < _end && (*q == '-' || *q == '+')) ++q;
                const char* exponentDigits = q;
                int written = 0;
                while (q < _end && IsDigit(*q) && q - exponentDigits < 4) written = written * 10 + (*q++ - '0');
                // An e without digits after it is not consumed, so the word-end test below fails
                // and ParseNumberText decides.
                if (q > exponentDigits) {
                    exponent += negativeExponent ? -written : written;
                    p = q;
                }
            }
            // Up to 19 digits the mantissa can't have wrapped, and up to 2^53 it converts to
            // double exactly. Leading zeros count as digits too, which only costs speed.
            if (AtWordEnd(p) && digitCount > 0 && digitCount <= 19 && mantissa <= (uint64_t{1} << 53) &&
                exponent >= -22 && exponent <= 22) {
                _cur = p;
                double value = static_cast<double>(mantissa);
                // Dividing by an exact power rounds once; multiplying by 0.01 would round twice,
                // as 0.01 is itself inexact.
                value = exponent < 0 ? value / Powers[-exponent] : value * Powers[exponent];
                return Real(negative ? -value : value);
            }
        }
        // The word may go on past p with characters that are no part of a number; they are taken
        // along, so "12ab" is refused as a whole and gives 0.
        _cur = WordEnd(p);
        JsonValue value = ParseNumberText(std::string_view(start, static_cast<size_t>(_cur - start)));
        return value.IsInt() ? Integer(value.AsInt()) : Real(value.AsDouble());
    }

    const char* _cur;
    const char* _end;
    int _depth = 0;
    bool _tooDeep = false;
    std::vector<JsonValue>& _elements;
    std::vector<JsonObject::Member>& _members;
};

}  // namespace

JsonValue Json::Deserialize(std::string_view text) {
    // One set of buffers per thread avoids new allocations for small documents and needs no lock.
    // The reader never calls Deserialize itself, so two reads can't share them at once.
    thread_local Scratch scratch;
    // A read cut short by an allocation failure may have left values behind.
    scratch.elements.clear();
    scratch.members.clear();
    Reader reader(text, scratch);
    JsonValue value = reader.ReadDocument();
    // Runs after the tree has been moved out, when the buffers hold nothing that is still needed.
    scratch.Trim();
    return value;
}

JsonValue Json::Deserialize(const char* text) {
    // A string_view can't be built from a null pointer, so null is answered here with an empty
    // value.
    if (text == nullptr) return {};
    return Deserialize(std::string_view(text));
}

}  // namespace ZephyrUtils
