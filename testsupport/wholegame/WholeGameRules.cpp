/*
 * Reads a finished run's trace and reports where the level cycle broke its timing, order or
 * outcome. The trace is cut into one segment per level, and a checker compares the lines within
 * each segment, plus the player level at the head of the next one. Expected times come from the
 * rules, while the tolerance comes from the game's own frame record, so the game passed in must be
 * the one that wrote the trace. Problems are collected as text and an empty result means no rule
 * was broken.
 */
#include "testsupport/wholegame/WholeGameRules.h"

#include <cmath>
#include <sstream>

namespace testsupport {

using nlohmann::json;

namespace {

// One level's trace lines, from its LevelLoaded to the next.
using Segment = std::vector<json>;

std::vector<Segment> Levels(const std::vector<json>& trace) {
    std::vector<Segment> levels;
    for (const json& line : trace) {
        // Lines before the first LevelLoaded belong to no level and are dropped.
        if (line["event"] == "LevelLoaded") levels.emplace_back();
        if (!levels.empty()) levels.back().push_back(line);
    }
    return levels;
}

// The pointers lead into the segment, so it must outlive the result and stay unchanged.
std::vector<const json*> All(const Segment& level, std::string_view event) {
    std::vector<const json*> out;
    for (const json& line : level)
        if (line["event"] == event) out.push_back(&line);
    return out;
}

const json* Phase(const Segment& level, std::string_view phase) {
    for (const json& line : level)
        if (line["event"] == "PhaseChanged" && line["phase"] == phase) return &line;
    return nullptr;
}

class Checker {
public:
    Checker(const WholeGame& game, std::vector<std::string>& out) : _game(game), _out(out) {}

    void Level(int index, const Segment& level, const Segment* next, const WholeGameRules& rules);

private:
    // `b` - `a` on `clock` is `expected` within the two frames the lines were written in.
    void Interval(const json* a, const json* b, const char* clock, double expected, const std::string& what) {
        // A null line is reported here, which lets callers pass on the result of a failed lookup.
        if (!a || !b) return Fail(what + ": a line is missing");
        const double measured = (*b)[clock].get<double>() - (*a)[clock].get<double>();
        // An event can show up only at a frame's end, so either line may be late by its frame. Two
        // frames of 1/60 s allow about 0.034 s, while a 0.3 s spike at one end widens that to
        // about 0.318 s.
        const double slack = _game.FrameDeltaAt((*a)["realTime"]) + _game.FrameDeltaAt((*b)["realTime"]) + 1e-3;
        if (std::fabs(measured - expected) > slack) {
            std::ostringstream s;
            s << what << ": " << measured << " s of " << clock << " instead of " << expected << " (within " << slack
              << ")";
            Fail(s.str());
        }
    }
    void Fail(const std::string& text) { _out.push_back("level " + std::to_string(_index) + ": " + text); }

    const WholeGame& _game;
    std::vector<std::string>& _out;
    int _index = 0;
};

void Checker::Level(int index, const Segment& level, const Segment* next, const WholeGameRules& rules) {
    // Set first, because Fail puts it in front of the texts.
    _index = index;
    std::vector<std::string> phases;
    for (const json* line : All(level, "PhaseChanged")) phases.push_back(line->at("phase"));
    if (phases != std::vector<std::string>{"Painting", "PreparingToRun", "CountDown", "Running", "Finished"}) {
        std::string got;
        for (auto& p : phases) got += p + " ";
        Fail("phases in the wrong order: " + got);
    }
    if (!All(level, "PhaseCompletionIgnored").empty()) Fail("a phase completion was refused: two owners for one phase");

    const json* preparing = Phase(level, "PreparingToRun");
    const json* countdown = Phase(level, "CountDown");
    const json* running = Phase(level, "Running");
    const json* finished = Phase(level, "Finished");
    auto reveals = All(level, "SkinRevealed");
    for (size_t k = 0; k < reveals.size(); ++k)
        Interval(preparing, reveals[k], "realTime", rules.revealInterval * static_cast<double>(k + 1),
                 "reveal " + std::to_string(k + 1));
    // With three reveals 1 s apart and a 3 s wait, the countdown is due 6 s after PreparingToRun.
    // Without reveals only the wait remains.
    Interval(preparing, countdown, "realTime",
             rules.revealInterval * static_cast<double>(reveals.size()) + rules.revealToCountdown,
             "countdown start after the reveals");
    Interval(countdown, running, "gameTime", rules.countdownSeconds, "countdown");

    auto reached = All(level, "ReachedFinish");
    auto completed = All(level, "LevelCompleted");
    auto gameOver = All(level, "GameOverShown");
    auto ended = All(level, "GameEnded");
    if (reached.size() != 1 || completed.size() != 1 || gameOver.size() != 1 || ended.size() != 1) {
        std::ostringstream s;
        s << "expected one each of ReachedFinish, LevelCompleted, GameOverShown, GameEnded; got " << reached.size()
          << ", " << completed.size() << ", " << gameOver.size() << ", " << ended.size();
        // Stops here because the checks below index the first element of each of these lists.
        return Fail(s.str());
    }
    // Compared exactly, since both lines have to be written in the same frame and so carry the
    // same game time.
    if (finished && (*finished)["gameTime"] != (*reached[0])["gameTime"])
        Fail("Finished without a runner at the finish");
    if (running && finished && (*finished)["realTime"].get<double>() - (*running)["realTime"].get<double>() < 1.0)
        Fail("the race ended as it began");
    // The runner named in the finish line decides the level: a win when it is the player. The
    // later lines are held to that.
    const bool success = (*reached[0])["isPlayer"];
    if ((*completed[0])["success"] != success || (*gameOver[0])["isSuccess"] != success ||
        (*ended[0])["success"] != success)
        Fail("the outcome changed between the finish and the end of the level");
    Interval(reached[0], completed[0], "realTime", 1.0, "completion after the finish");
    Interval(completed[0], gameOver[0], "gameTime", 1.0, "game-over after the completion");
    const float timeScale = _game.options().timeScale;
    // The same wait on the other clock: at a time scale of 2, one second of game time passes in
    // 0.5 s of real time.
    Interval(completed[0], gameOver[0], "realTime", 1.0 / timeScale, "game-over after the completion");
    if ((*ended[0])["realTime"].get<double>() < (*gameOver[0])["realTime"].get<double>())
        Fail("GameEnded before the game-over");

    auto batches = All(level, "ConfettiBatch");
    auto confettiEnded = All(level, "ConfettiEnded");
    if (!success && (!batches.empty() || !confettiEnded.empty())) Fail("confetti for a lost level");
    if (success) {
        if (batches.size() != rules.confettiDelays.size() || confettiEnded.size() != 1) {
            Fail("confetti batches: " + std::to_string(batches.size()));
        } else {
            double at = 0;
            for (size_t b = 0; b < batches.size(); ++b) {
                // The delays add up from the finish, and one of 0.01 s or less counts as no wait.
                // Delays of 0, 0.5 and 0.5 put the batches at 0, 0.5 and 1 s.
                if (rules.confettiDelays[b] > 0.01f) at += rules.confettiDelays[b];
                Interval(reached[0], batches[b], "gameTime", at, "confetti batch " + std::to_string(b));
                Interval(reached[0], batches[b], "realTime", at / timeScale, "confetti batch " + std::to_string(b));
            }
            if (rules.confettiAfter > 0.01f) at += rules.confettiAfter;
            Interval(reached[0], confettiEnded[0], "gameTime", at, "confetti end");
        }
    }

    if (next) {
        const int played = level.front()["playerLevel"];
        const int following = next->front()["playerLevel"];
        // A win moves the player up by exactly one level and a loss repeats it: level 4 is
        // followed by 5 or by 4.
        if (following != played + (success ? 1 : 0))
            Fail("level " + std::to_string(played) + (success ? " won" : " lost") + " was followed by level " +
                 std::to_string(following));
    }
}

}  // namespace

// The reveal times are not taken from the tuning and keep the defaults of WholeGameRules.
WholeGameRules RulesFor(const game::Tuning& tuning) {
    WholeGameRules rules;
    rules.countdownSeconds = static_cast<float>(tuning.countdownStart);
    for (const auto& batch : tuning.confetti.batches) rules.confettiDelays.push_back(batch.delay);
    rules.confettiAfter = tuning.confetti.delayAfterSequence;
    return rules;
}

std::vector<std::string> CheckWholeGame(const WholeGame& game, const WholeGameRules& rules) {
    std::vector<std::string> broken;
    auto levels = Levels(game.Events());
    Checker checker(game, broken);
    // The last level is checked only when it has ended.
    for (size_t i = 0; i < levels.size(); ++i) {
        const bool ended = !All(levels[i], "GameEnded").empty();
        // A run may stop in the middle of its last level. An earlier level without a GameEnded is
        // still checked and fails on its counts.
        if (!ended && i + 1 == levels.size()) break;
        checker.Level(static_cast<int>(i + 1), levels[i], i + 1 < levels.size() ? &levels[i + 1] : nullptr, rules);
    }
    return broken;
}

}  // namespace testsupport
