// Json.Deserialize against nlohmann::json::parse and rapidjson's DOM parse, on a handshake-like
// answer (~2 KB) and a settings object full of numbers (~200 KB). Prints the speed ratios last.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "kit/runtime/Json.h"

namespace {

// The seed is fixed and each payload builder makes its own generator, so both payloads come out
// the same on every run and neither depends on how many numbers the other drew.
class Lcg {
public:
    uint32_t Next() {
        // The unsigned state wraps modulo 2^64 by design. The low bits of such a generator repeat
        // after short periods, so the result is taken from the top 31 bits.
        _state = _state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(_state >> 33);
    }
    // Both ends are included: Int(100, 199) takes the remainder by 100, 0 to 99, and adds 100. hi
    // must not be below lo, since hi = lo - 1 would make the divisor zero.
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
    double Real(double lo, double hi, int decimals) {
        double scale = 1;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        return lo + static_cast<double>(static_cast<int64_t>((hi - lo) * scale * (Next() / 4294967296.0))) / scale;
    }

private:
    uint64_t _state = 0x853C49E6748FEA9Bull;
};

// The backend's answer to "/initialize": game settings and remote settings travel as JSON texts.
std::string MakeHandshake() {
    Lcg random;
    nlohmann::ordered_json gameSettings = {
        {"minClientVersion", 1.3},
        {"legacyMarketingEnabled", false},
        {"subscriptionEnabled", false},
        {"PersistentProgressEnabled", true},
        {"appStoreId", "com.example.inkstride"},
        {"storeUrl", "https://play.google.com/store/apps/details?id=com.example.inkstride"}};
    nlohmann::ordered_json settings;
    // settings starts as null, whose dump is 4 characters, and the first assignment by key turns
    // it into an object. Measuring the whole dump on each pass is affordable at this size.
    for (int i = 0; settings.dump().size() < 1500; ++i) {
        std::string key = "rs_setting_" + std::to_string(i);
        // The cycle of four mixes booleans, integers, fractions and strings evenly, so no single
        // value type dominates the small payload.
        switch (i % 4) {
            case 0:
                settings[key] = random.Int(0, 1) == 1;
                break;
            case 1:
                settings[key] = random.Int(0, 500);
                break;
            case 2:
                settings[key] = random.Real(0, 10, 3);
                break;
            default:
                settings[key] = "text value " + std::to_string(random.Int(0, 99999));
                break;
        }
    }
    // The inner dump() calls make these two members strings, so the outer dump escapes each of
    // their quotes. A reader has to unescape them and gets text, not objects, which the check in
    // main relies on.
    nlohmann::ordered_json answer = {{"ServerReturnCode", 0},
                                     {"playerId", 1234567890123},
                                     {"abTestId", 17},
                                     {"abTestGroup", 2},
                                     {"gameSettings", gameSettings.dump()},
                                     {"settings", settings.dump()},
                                     {"serverTime", 1700000000123},
                                     {"qualitySetting", 3}};
    return answer.dump();
}

// Authored tuning of the kind the stored remote settings hold: mostly numbers.
std::string MakeSettings() {
    Lcg random;
    nlohmann::ordered_json root = {{"version", 42}, {"name", "tuning"}};
    nlohmann::ordered_json tuning;
    for (int i = 0; i < 400; ++i) tuning["param_" + std::to_string(i)] = random.Real(-100, 100, 4);
    root["tuning"] = tuning;
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    // The size is kept as a running sum, because dumping the growing tree for every level would
    // repeat work over up to 200 KB. The levels key and its brackets are not counted, so the limit
    // is approximate.
    size_t size = root.dump().size();
    for (int i = 0; size < 200 * 1024; ++i) {
        nlohmann::ordered_json speeds = nlohmann::ordered_json::array();
        for (int k = 0; k < 12; ++k) speeds.push_back(random.Real(0, 20, 3));
        nlohmann::ordered_json rewards = nlohmann::ordered_json::array();
        for (int k = 0; k < 6; ++k) rewards.push_back(random.Int(100, 199));
        // Each inner pair starts with a string, so nlohmann builds an object from the list rather
        // than an array. The draws happen in written order, and moving one changes the numbers
        // that follow.
        levels.push_back({{"id", i + 1},
                          {"name", "Level_" + std::to_string(i + 1)},
                          {"length", random.Real(200, 900, 2)},
                          {"speeds", speeds},
                          {"rewards", rewards},
                          {"bots", random.Int(1, 5)},
                          {"enabled", true}});
        // The extra 1 stands for the comma between array elements.
        size += levels.back().dump().size() + 1;
    }
    root["levels"] = levels;
    return root.dump();
}

void ParseInkstride(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // The value is destroyed at the end of each pass, so the measured time covers freeing the
        // tree as well as building it. The other two readers are timed the same way.
        ZephyrUtils::JsonValue value = ZephyrUtils::Json::Deserialize(text);
        benchmark::DoNotOptimize(value);
    }
    // Iterations times payload size lets the library show a throughput: 1,000 passes over 2,000
    // bytes count as 2,000,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ParseNlohmann(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // This is the default json type, which keeps object keys sorted, not the ordered_json the
        // payloads were built with.
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ParseRapidjson(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // A new document per pass keeps memory pooled by an earlier parse from helping the next
        // one. Parse with a length leaves the source text unchanged, so it can be read again.
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Console output as usual, plus each benchmark's CPU time per iteration for the closing ratios:
// the median of the repetitions when there are several, which shrugs off a busy machine.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred) continue;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A median always wins; a single iteration's time is stored only while no median is
            // known for that name, whichever order the runs arrive in.
            if (median || (run.run_type == Run::RT_Iteration && !medians.contains(run.run_name.function_name))) {
                // function_name lacks the suffixes for minimum time and repetitions that the full
                // benchmark name carries, so main can look it up by the plain registered name.
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
                if (median) medians.insert(run.run_name.function_name);
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a benchmark that throws has failed; std::terminate shows why
int main(int argc, char** argv) {
    static const std::string handshake = MakeHandshake();
    static const std::string settings = MakeSettings();
    // The readers must agree before their speeds are compared.
    if (!ZephyrUtils::Json::Deserialize(handshake)["settings"].IsString() ||
        ZephyrUtils::Json::Deserialize(settings)["levels"].Size() != nlohmann::json::parse(settings)["levels"].size()) {
        // A payload that fails the check ends the program before any benchmark is registered, so
        // no speed is reported for a reader that dropped levels.
        std::fprintf(stderr, "bench_json: Json.Deserialize misread a payload\n");
        return 1;
    }
    std::printf("payloads: handshake %zu bytes, settings %zu bytes\n", handshake.size(), settings.size());

    const std::pair<const char*, const std::string*> payloads[] = {{"Handshake", &handshake}, {"Settings", &settings}};
    // Two payloads times three readers give six benchmarks, named like
    // "Handshake/Json.Deserialize".
    for (const auto& [name, text] : payloads) {
        std::string prefix = std::string(name) + "/";
        for (auto [reader, function] :
             {std::pair{"Json.Deserialize", &ParseInkstride}, std::pair{"nlohmann::json::parse", &ParseNlohmann},
              std::pair{"rapidjson::Document::Parse", &ParseRapidjson}}) {
            benchmark::RegisterBenchmark((prefix + reader).c_str(), function, *text)
                ->MinTime(0.2)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
        }
    }
    // Takes the library's own flags out of argc and argv, and has to come before the run for a
    // filter to apply.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf(
        "\nJson.Deserialize speed, medians of CPU time (target: >= 3x nlohmann, >= 0.67x rapidjson i.e. within 1.5x of "
        "its time):\n");
    for (const auto& [name, text] : payloads) {
        std::string prefix = std::string(name) + "/";
        // These names must match the ones used at registration letter for letter, or the payload's
        // line is silently left out.
        auto ours = reporter.times.find(prefix + "Json.Deserialize");
        auto nlohmann = reporter.times.find(prefix + "nlohmann::json::parse");
        auto rapid = reporter.times.find(prefix + "rapidjson::Document::Parse");
        // A command-line filter or a failed run can leave a reader without a time; its payload is
        // then skipped.
        if (ours == reporter.times.end() || nlohmann == reporter.times.end() || rapid == reporter.times.end()) continue;
        // Times are divided the other way round to give speeds: with 2 for ours, 8 for nlohmann
        // and 1.5 for rapidjson, the line shows 4.00x, 0.75x and a time of 1.33x.
        std::printf("  %-9s %5.2fx nlohmann, %4.2fx rapidjson (time %4.2fx rapidjson's)\n", name,
                    nlohmann->second / ours->second, rapid->second / ours->second, ours->second / rapid->second);
    }
    // The targets are only printed, so a ratio that misses them still ends with 0.
    return 0;
}
