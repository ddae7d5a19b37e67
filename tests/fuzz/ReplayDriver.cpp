// Stand-in for libFuzzer where the compiler has none: replays a seed corpus, then feeds
// deterministic mutations of it to the fuzz entry until an iteration count or a time cap is hit.
//   fuzz_json [corpus-dir] [iterations] [seconds]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Each seed and each mutant goes through this one entry, in the same process, and its return value
// is ignored, so a failure shows only when the entry crashes or aborts. The seeds are sorted and
// run unchanged first, then mutants are built from randomly picked ones. A single generator with a
// fixed start value makes each choice, so with the same build and corpus the nth mutant is the
// same on each run. The time cap decides only how many of them are reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The whole state is one 64-bit number that moves on by a fixed step at each draw and is then
// scrambled. The arithmetic is unsigned, so overflow wraps by definition.
class SplitMix64 {
public:
    explicit SplitMix64(uint64_t seed) : _state(seed) {}
    uint64_t Next() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to bound - 1. A bound of 0 returns 0 without a draw, which avoids a division by zero
    // but is no valid index into something empty.
    size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(Next() % bound); }

private:
    uint64_t _state;
};

// The cap is applied after each edit, so a text can pass it for a moment by one insertion, at most
// 2000 * 5 = 10000 bytes of nested objects.
constexpr size_t MaxLength = 1 << 16;

// Fragments that steer mutations towards the reader's interesting paths.
constexpr std::string_view Tokens[] = {
    "{",
    "}",
    "[",
    "]",
    ",",
    ":",
    "\"",
    "\\",
    "\\u",
    "\\ud83d",
    "\\ude00",
    "\\u00e9",
    "true",
    "false",
    "null",
    "-",
    ".",
    "e",
    "E",
    "+",
    "0",
    "9223372036854775808",
    "1e400",
    "1.5-",
    "12-",
    "150e-1",
    " ",
    "\t",
    "\xC2\xA0",
    "\xE3\x80\x80",
    "\xC3",
    "\xFF",
    "\"k\":",
    "[[[[[[[[",
    "{\"a\":{\"a\":",
    "\\\"",
};

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Applies 1 to 8 edits to a copy of one seed. The corpus must not be empty, which main makes sure
// of before the first call.
std::string Mutate(const std::vector<std::string>& corpus, SplitMix64& random) {
    std::string text = corpus[random.Below(corpus.size())];
    size_t steps = 1 + random.Below(8);
    for (size_t s = 0; s < steps; ++s) {
        // The end of the text counts as a position, so an insertion can append and an empty text
        // can still grow.
        size_t at = random.Below(text.size() + 1);
        switch (random.Below(8)) {
            case 0:  // flip a bit
                if (!text.empty()) text[random.Below(text.size())] ^= static_cast<char>(1 << random.Below(8));
                break;
            case 1:  // any byte
                if (!text.empty()) text[random.Below(text.size())] = static_cast<char>(random.Below(256));
                break;
            case 2:  // erase a run
                if (!text.empty()) text.erase(random.Below(text.size()), 1 + random.Below(16));
                break;
            case 3:  // insert a token
                text.insert(at, Tokens[random.Below(std::size(Tokens))]);
                break;
            case 4: {  // duplicate a run
                if (text.empty()) break;
                size_t from = random.Below(text.size());
                // substr makes a copy first, so the text is never inserted into itself while it
                // shifts.
                text.insert(at, text.substr(from, 1 + random.Below(64)));
                break;
            }
            case 5: {  // splice in part of another seed
                const std::string& other = corpus[random.Below(corpus.size())];
                if (other.empty()) break;
                size_t from = random.Below(other.size());
                text.insert(at, other.substr(from, 1 + random.Below(256)));
                break;
            }
            case 6:  // cut the text short
                text.resize(at);
                break;
            default: {  // deep nesting
                char open = random.Below(2) == 0 ? '[' : '{';
                std::string run(1 + random.Below(2000), open);
                if (open == '{') {
                    std::string members;
                    // A brace nests only as the value of a key, so each one brings its own: a run
                    // of 2 becomes {"a":{"a": while brackets can simply repeat.
                    for (char c : run) members += std::string(1, c) + "\"a\":";
                    run = members;
                }
                text.insert(at, run);
                break;
            }
        }
        if (text.size() > MaxLength) text.resize(MaxLength);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path corpusDir = argc > 1 ? argv[1] : "tests/fuzz/corpus/json";
    // An argument that is not a number reads as 0, and then only the seeds are run.
    long iterations = argc > 2 ? std::atol(argv[2]) : 200000;
    double seconds = argc > 3 ? std::atof(argv[3]) : 5.0;

    std::vector<std::string> corpus;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(corpusDir, error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (error || corpus.empty()) {
        std::fprintf(stderr, "fuzz_json: no seed corpus in %s\n", corpusDir.c_str());
        return 1;
    }
    std::sort(corpus.begin(), corpus.end());  // directory order is not stable
    for (const std::string& seed : corpus) Run(seed);

    SplitMix64 random(0x1A2B3C4D5E6F7788ull);
    auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; done < iterations; ++done) {
        // The clock is read once in 1024 rounds to keep it cheap, so a run can pass its time cap
        // by up to 1023 mutants.
        if ((done & 1023) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) {
            break;
        }
        Run(Mutate(corpus, random));
    }
    std::printf("fuzz_json: %zu seeds and %ld mutations read without fault\n", corpus.size(), done);
    return 0;
}
