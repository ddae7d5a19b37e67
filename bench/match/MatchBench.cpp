// The PreparingToRun decision for five painted 256 x 256 canvases against plain copies of the
// same five textures, measured in the same run:
//   copies           five GetReadableCopy calls (the baseline)
//   decision/allMatch every painting covers its own silhouette: one test per canvas
//   decision/noMatch  no painting covers anything: the own part and every catalogue part of the
//                     body part are tried
// At the end the ratios to the baseline are printed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "game/loop/InGameController.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/data/PlayerData.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintableElement.h"
#include "game/painting/PaintingController.h"
#include "game/painting/PaintingScene.h"
#include "game/painting/SkinCatalogue.h"
#include "game/painting/SkinModels.h"
#include "kit/stats/PlayerStats.h"
#include "platform/core/Log.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace CpiTemplate::Game::Scripts::Behaviours;
using Game::Scripts::Controllers::PaintingController;

namespace {

struct World {
    std::string dataDir;
    std::unique_ptr<platform::Engine> engine;
    game::SkinCatalogue catalogue;
    game::PaintingScene scene;
    VyxLevelBehaviour* level = nullptr;

    World() {
        platform::Log::SetSink([](platform::LogChannel, std::string_view) {});
        dataDir = (std::filesystem::temp_directory_path() / "inkstride-bench-match").string();
        std::filesystem::remove_all(dataDir);
        engine = std::make_unique<platform::Engine>();
        platform::Prefs::Open(dataDir);
        Plugins::KorStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::CreateDefaultStats());
        Game::Scripts::Models::PlayerData::Instance().SetPlayerLevel(10);
        const char* src = std::getenv("INKSTRIDE_SOURCE_DIR");
        catalogue = game::LoadSkinCatalogue(std::string(src ? src : ".") + "/assets/skins/catalogue.json");
        auto& runner = platform::GameObject::Create("Player");
        auto& player = runner.AddComponent<PlayerBehaviour>();
        game::AttachSkinParts(runner, catalogue, true, platform::Color::white());
        game::PaintingSceneOptions options;
        options.player = &player;
        options.catalogue = catalogue.Parts();
        scene = game::BuildPaintingScene(options);
        scene.controller->Setup();
        level = &platform::GameObject::Create("Level").AddComponent<VyxLevelBehaviour>();
        level->MiniGameTypes = {MiniGameType::Swim, MiniGameType::Climb, MiniGameType::Hit, MiniGameType::Lift};
        platform::GameObject::Create("InGameController").AddComponent<Game::Scripts::Controllers::InGameController>().SetCurrentLevel(level);
        level->CompleteCurrentGamePhase();  // Painting: silhouettes chosen
    }

    // Every canvas painted: with its own silhouette, or with one dot that no part of its body
    // part covers.
    void Paint(bool ownSilhouette) {
        for (auto& canvas : scene.canvases) {
            auto& texture = *canvas->PaintableTexture()->texture();
            canvas->RefreshTexture();
            if (ownSilhouette) {
                texture.SetPixels32(canvas->GetCurrentSkinPartData()->PaintingTexture->GetPixels32());
            } else {
                texture.SetPixel32(0, 0, {0, 0, 0, 255});
            }
            canvas->SetIsPainted(true);
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void Copies(benchmark::State& state) {
    World& w = TheWorld();
    w.Paint(true);
    for (auto _ : state)
        for (auto& canvas : w.scene.canvases) benchmark::DoNotOptimize(canvas->PaintableTexture()->GetReadableCopy());
}

void Decision(benchmark::State& state, bool allMatch) {
    World& w = TheWorld();
    w.Paint(allMatch);
    for (auto _ : state) w.scene.controller->MatchPaintings();
}

BENCHMARK(Copies)->Name("copies")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decision, allMatch, true)->Name("decision/allMatch")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decision, noMatch, false)->Name("decision/noMatch")->Unit(benchmark::kMicrosecond);

// Prints the usual table and remembers each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double base = reporter.times["copies"];
    if (base > 0) {
        for (const char* name : {"decision/allMatch", "decision/noMatch"})
            if (reporter.times.count(name))
                std::cout << name << " / copies = " << reporter.times[name] / base << "\n";
    }
    benchmark::Shutdown();
    return 0;
}
