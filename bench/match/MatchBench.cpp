// The PreparingToRun decision for five painted 256 x 256 canvases against plain copies of the
// same five textures, measured in the same run:
//   copies           five GetReadableCopy calls
//   counts           the pixel counts alone, one per canvas against its own silhouette
//   counts/everyCandidate  the counts a decision with no match needs: each canvas against its
//                     own silhouette and every other catalogue part of its body part
//   decision/allMatch every painting covers its own silhouette: one test per canvas
//   decision/noMatch  no painting covers anything: the own part and every catalogue part of the
//                     body part are tried
// and a brush segment of the painting, opaque (the baseline) and translucent.
// At the end the ratios to the baselines are printed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "game/characters/PlayerBehaviour.h"
#include "game/data/PlayerData.h"
#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/ImageData.h"
#include "game/painting/PaintableElement.h"
#include "game/painting/PaintingController.h"
#include "game/painting/PaintingScene.h"
#include "game/painting/SkinCatalogue.h"
#include "game/painting/SkinModels.h"
#include "kit/stats/PlayerStats.h"
#include "platform/core/Log.h"
#include "platform/paint/Brush.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "testsupport/tempdir/TempDir.h"

using namespace CpiTemplate::Game::Scripts::Behaviours;
using Game::Scripts::Controllers::PaintingController;

namespace {

struct World {
    testsupport::TempDir dataDir{"bench-match"};
    std::unique_ptr<platform::Engine> engine;
    game::SkinCatalogue catalogue;
    game::PaintingScene scene;
    VyxLevelBehaviour* level = nullptr;

    World() {
        platform::Log::SetSink([](platform::LogChannel, std::string_view) {});
        engine = std::make_unique<platform::Engine>();
        platform::Prefs::Open(dataDir.String());
        Plugins::KorStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::CreateDefaultStats());
        Game::Scripts::Models::PlayerData::Instance().SetPlayerLevel(10);
        const char* src = std::getenv("INKSTRIDE_SOURCE_DIR");
        catalogue = game::LoadSkinCatalogue(std::string(src ? src : ".") + "/assets/skins/catalogue.json").Value();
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
        platform::GameObject::Create("InGameController")
            .AddComponent<Game::Scripts::Controllers::InGameController>()
            .SetCurrentLevel(level);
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

void Counts(benchmark::State& state) {
    World& w = TheWorld();
    w.Paint(true);
    std::vector<Game::Scripts::Data::ImageData> silhouettes;
    silhouettes.reserve(w.scene.canvases.size());
    for (auto& canvas : w.scene.canvases)
        silhouettes.push_back(
            Game::Scripts::Data::ImageData::FromTexture(*canvas->GetCurrentSkinPartData()->PaintingTexture));
    for (auto _ : state)
        for (size_t i = 0; i < silhouettes.size(); ++i)
            benchmark::DoNotOptimize(silhouettes[i].CountCovered(*w.scene.canvases[i]->PaintableTexture()->texture()));
}

void CountsOfEveryCandidate(benchmark::State& state) {
    World& w = TheWorld();
    w.Paint(false);
    std::vector<std::pair<Game::Scripts::Data::ImageData, const platform::Texture2D*>> counts;
    for (auto& canvas : w.scene.canvases) {
        const auto own = canvas->GetCurrentSkinPartData();
        const platform::Texture2D* painted = canvas->PaintableTexture()->texture().get();
        counts.emplace_back(Game::Scripts::Data::ImageData::FromTexture(*own->PaintingTexture), painted);
        for (const auto& part : w.catalogue.Parts())
            if (part->PartType == canvas->GetBodyPartType() && part != own)
                counts.emplace_back(Game::Scripts::Data::ImageData::FromTexture(*part->PaintingTexture), painted);
    }
    for (auto _ : state)
        for (const auto& [silhouette, painted] : counts) benchmark::DoNotOptimize(silhouette.CountCovered(*painted));
    state.counters["candidates"] = static_cast<double>(counts.size());
}

// One 40-pixel diagonal segment of radius 12 on a 256 x 256 surface, as a drag paints it.
void BrushSegment(benchmark::State& state, uint8_t alpha) {
    platform::Texture2D surface(256, 256, {0, 0, 0, 0});
    const platform::Brush brush{12.0f, {30, 30, 40, alpha}};
    float shift = 0;
    for (auto _ : state) {
        platform::Vector2 from{100 + shift, 100}, to{128 + shift, 128};
        benchmark::DoNotOptimize(platform::BrushStamp::Line(surface, from, to, brush));
        shift = shift > 20 ? 0 : shift + 1;
    }
}

void Decision(benchmark::State& state, bool allMatch) {
    World& w = TheWorld();
    w.Paint(allMatch);
    for (auto _ : state) w.scene.controller->MatchPaintings();
}

BENCHMARK(Copies)->Name("copies")->Unit(benchmark::kMicrosecond);
BENCHMARK(Counts)->Name("counts")->Unit(benchmark::kMicrosecond);
BENCHMARK(CountsOfEveryCandidate)->Name("counts/everyCandidate")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BrushSegment, opaque, 255)->Name("brush/opaque")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BrushSegment, translucent, 128)->Name("brush/translucent")->Unit(benchmark::kMicrosecond);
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
    auto ratio = [&](const char* name, const char* base) {
        if (reporter.times.count(name) && reporter.times[base] > 0)
            std::cout << name << " / " << base << " = " << reporter.times[name] / reporter.times[base] << "\n";
    };
    // A copy shares the pixels until a write, so the copies only show that nothing is copied.
    for (const char* name : {"decision/allMatch", "decision/noMatch"}) ratio(name, "counts");
    ratio("decision/noMatch", "counts/everyCandidate");
    ratio("brush/translucent", "brush/opaque");
    benchmark::Shutdown();
    return 0;
}
