// Frame cost of the renderer, offscreen: 500 lit primitives and 50 UI widgets (each a panel,
// an icon and a label's worth of quads), with and without shadows, against an empty frame
// measured in the same run; and the
// CPU time spent building the frame's draw lists for the same scene.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "platform/render/Camera.h"
#include "platform/render/FrameDrawList.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"

using namespace platform;

namespace {

// The one scene that every benchmark here shares. The engine is a member, so it exists before the
// constructor body creates its first game object. The objects start hidden and ShowScene switches
// them, so each benchmark picks its load without rebuilding anything.
struct World {
    Engine engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    UiDrawList ui;
    std::vector<GameObject*> primitives;

    World() {
        window = std::make_unique<Window>(WindowOptions{RenderMode::Offscreen, 540, 960});
        renderer = std::make_unique<Renderer>(window.get());
        auto& cam = GameObject::Create("Camera");
        cam.AddComponent<Camera>();
        cam.transform().SetPosition({0, 12, -30});
        cam.transform().LookAt({0, 0, 10});
        GameObject::Create("Sun").AddComponent<Light>().transform().SetRotation(Quaternion::Euler(50, -30, 0));
        const PrimitiveType types[] = {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                       PrimitiveType::Cylinder, PrimitiveType::Quad};
        // A grid of 20 rows with 25 objects each: i = 37 is row 1, column 12, so x = 12 * 1.5 - 18
        // = 0 and z = 1.5. Each object gets a material of its own, so none is shared between them.
        for (int i = 0; i < 500; ++i) {
            auto& go = GameObject::Create("P");
            const int row = i / 25;
            go.transform().SetPosition({static_cast<float>(i % 25) * 1.5f - 18, 0.5f, static_cast<float>(row) * 1.5f});
            // Seven shades repeat over the grid. Every tenth object has alpha 0.6, which makes 50
            // of the 500; those indices are also multiples of five, so all of them are boxes.
            float a = static_cast<float>(i % 7) / 7.0f;
            go.AddComponent<MeshRenderer>(types[i % 5],
                                          std::make_shared<Material>(Color(a, 1 - a, 0.5f, i % 10 == 0 ? 0.6f : 1.0f)));
            go.SetActive(false);
            primitives.push_back(&go);
        }
        auto icon = std::make_shared<Texture2D>(32, 32, Color32{200, 80, 120, 255});
        // Ten rows of five widgets, which fit the 540 x 960 window: the last column ends at 10 + 4
        // * 104 + 100 = 526 and the last row at 10 + 9 * 94 + 90 = 946. With ten quads each they
        // add 500 quads.
        for (int i = 0; i < 50; ++i) {
            const int row = i / 5;
            Rect r{10.0f + static_cast<float>(i % 5) * 104, 10.0f + static_cast<float>(row) * 94, 100, 90};
            ui.AddQuad(nullptr, std::nullopt, r, {0, 0, 1, 1}, {30, 30, 50, 220});
            ui.AddQuad(icon, std::nullopt, {r.x + 5, r.y + 45, 40, 40}, {0, 0, 1, 1}, {255, 255, 255, 255});
            for (int g = 0; g < 8; ++g)  // glyph-sized quads standing in for a label
                ui.AddQuad(nullptr, r, {r.x + 5 + g * 11.0f, r.y + 10, 10, 16}, {0, 0, 1, 1}, {255, 255, 255, 255});
        }
    }
    // The UI list is filled once in the constructor and only attached here, so the frame
    // benchmarks don't include the cost of filling it.
    void ShowScene(bool on) {
        for (auto* go : primitives) go->SetActive(on);
        renderer->SetUiDrawList(on ? &ui : nullptr);
    }
};

// main calls this before running the benchmarks, so building the scene falls outside the timed
// loops.
World& TheWorld() {
    static World* world = new World();  // lives to the end of the program, like the app's window
    return *world;
}

// Hides the scene itself instead of relying on the benchmark that ran before, so filters and run
// order don't change the baseline.
void BM_OffscreenFrameEmpty(benchmark::State& state) {
    World& w = TheWorld();
    w.ShowScene(false);
    for (auto _ : state) {
        w.engine.RunFrame(1 / 60.f);
        w.renderer->Finish();
    }
    state.SetLabel(w.renderer->RendererName() + " (baseline: sky and swap only)");
}

void BM_OffscreenFrame500Primitives50Widgets(benchmark::State& state) {
    World& w = TheWorld();
    w.ShowScene(true);
    for (auto _ : state) {
        w.engine.RunFrame(1 / 60.f);
        w.renderer->Finish();
    }
    state.counters["draws"] = static_cast<double>(w.renderer->LastFrame().DrawCount());
    state.SetLabel(w.renderer->RendererName());
    w.ShowScene(false);
}

// The same frame without the shadow map, for the shadows' share of the frame.
void BM_OffscreenFrame500Primitives50WidgetsNoShadows(benchmark::State& state) {
    World& w = TheWorld();
    w.ShowScene(true);
    // This setting is global and outlives the function, so it must be switched back after the
    // loop; otherwise later benchmarks, or repeats of the shadowed one, would run without shadows.
    RenderSettings::SetShadows(false);
    for (auto _ : state) {
        w.engine.RunFrame(1 / 60.f);
        w.renderer->Finish();
    }
    RenderSettings::SetShadows(true);
    state.SetLabel(w.renderer->RendererName());
    w.ShowScene(false);
}

// Runs no engine frame and never calls the renderer, so only the list building is timed. The list
// is declared outside the loop and reused by each iteration.
void BM_BuildDrawList500Primitives(benchmark::State& state) {
    World& w = TheWorld();
    w.ShowScene(true);
    FrameDrawList list;
    Camera* cam = Camera::main();
    for (auto _ : state) {
        BuildFrameDrawList(cam, Screen::width(), Screen::height(), list);
        benchmark::DoNotOptimize(list.opaque.data());
    }
    state.counters["draws"] = static_cast<double>(list.DrawCount());
    w.ShowScene(false);
}

}  // namespace

BENCHMARK(BM_OffscreenFrameEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenFrame500Primitives50Widgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenFrame500Primitives50WidgetsNoShadows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDrawList500Primitives)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The world has to exist before the renderer's name can be read, and the name has to be added
    // as context before the run for the report to carry it.
    World& w = TheWorld();
    std::printf("GL renderer: %s\n", w.renderer->RendererName().c_str());
    benchmark::AddCustomContext("gl_renderer", w.renderer->RendererName());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
