/*
 * Builds a small showcase scene with a UI panel and runs it, either in a window until it is closed
 * or for a fixed number of frames with an optional screenshot. DemoLayout holds the shared
 * positions, sizes and colours. The scene and UI builders draw from it and RenderDemoProbes
 * computes expected pixel colours from it, so a change there moves both together. RunRenderDemo
 * sets up engine, window and renderer in that order, and the renderer fetches the UI draw list
 * through a provider callback.
 */
#include "platform/render/demo/RenderDemo.h"

#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshots.h"
#include "platform/render/TextLabel3D.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/VirtualCamera.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"

namespace platform {

namespace {

// One object of the row; the name labels the game object, its material and its probe alike.
struct DemoPrimitive {
    const char* name;
    PrimitiveType mesh;
    Vector3 position;
    Vector3 scale;
    Color color;
};

// Values used by both the drawing code and the probes. A number changed in one of the builders
// instead of here would leave the probes looking in the wrong place.
struct DemoLayout {
    Vector3 cameraPosition{0, 3.2f, -8.5f};
    Vector3 cameraTarget{0, 1.2f, 0};
    // Used by the camera, the virtual camera and the probe projection, which have to agree.
    float fov = 60;
    std::vector<DemoPrimitive> row = {
        {"Box", PrimitiveType::Box, {-2.1f, 0.45f, 0}, {0.9f, 0.9f, 0.9f}, {0.9f, 0.18f, 0.16f, 1}},
        {"Sphere", PrimitiveType::Sphere, {-0.7f, 0.5f, 0}, {1, 1, 1}, {0.2f, 0.8f, 0.25f, 1}},
        {"Capsule", PrimitiveType::Capsule, {0.7f, 0.8f, 0}, {0.8f, 0.8f, 0.8f}, {0.2f, 0.35f, 0.95f, 1}},
        {"Cylinder", PrimitiveType::Cylinder, {2.1f, 0.5f, 0}, {0.8f, 0.5f, 0.8f}, {0.95f, 0.85f, 0.15f, 1}},
    };
    Vector3 quadPosition{0, 2.7f, 3.0f};
    float quadSize = 2.4f;
    int checkerCells = 6;
    Color checkerA{1.0f, 0.55f, 0.1f, 1};
    Color checkerB{1.0f, 0.97f, 0.88f, 1};
    Vector3 confettiPosition{0, 4.3f, 3.0f};
    Color skyTop{0.3f, 0.55f, 0.9f, 1};
    Color skyBottom{0.85f, 0.92f, 1.0f, 1};
    Color ground{0.55f, 0.6f, 0.5f, 1};

    // UI, in window pixels with the origin at the bottom left.
    float scale;
    // Filled in by the constructor, since they depend on the window width.
    Rect panel, image, bar, button, caption;
    Color panelColor{0.1f, 0.12f, 0.2f, 0.85f};
    Color imageBack{0.98f, 0.95f, 0.85f, 1};
    Color imageDot{0.92f, 0.25f, 0.55f, 1};
    Color barBack{0.22f, 0.22f, 0.28f, 1};
    Color barFill{0.3f, 0.85f, 0.4f, 1};
    // The bar probes sit at 0.25 and 0.75 of the width, so this must stay between the two.
    float barFillAmount = 0.5f;
    Color buttonColor{0.96f, 0.6f, 0.15f, 1};
    Color buttonEdge{0.7f, 0.38f, 0.05f, 1};

    // Scales the panel with the width alone, 540 being scale 1. A width of 540 gives a panel 500
    // by 250 at (20, 20); 1080 gives 1000 by 500 at (40, 40). The height plays no part because
    // everything is placed from the bottom edge.
    DemoLayout(int w, int h) : scale(static_cast<float>(w) / 540.0f) {
        float s = scale;
        panel = {20 * s, 20 * s, w - 40 * s, 250 * s};
        image = {40 * s, 50 * s, 190 * s, 190 * s};
        bar = {250 * s, 190 * s, w - 290 * s, 40 * s};
        button = {250 * s, 50 * s, w - 290 * s, 100 * s};
        caption = {250 * s, 234 * s, w - 290 * s, 34 * s};
        (void)h;
    }

    Quaternion CameraRotation() const { return Quaternion::LookRotation((cameraTarget - cameraPosition).normalized()); }
};

std::shared_ptr<Texture2D> MakeChecker(const DemoLayout& L) {
    const int n = 96;
    auto t = std::make_shared<Texture2D>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Integer division yields the cell index. With 6 cells over 96 pixels a cell is 16
            // wide: x = 15 gives 90 / 96 = 0 and x = 16 gives 1, so the colour changes there.
            bool a = ((x * L.checkerCells / n) + (y * L.checkerCells / n)) % 2 == 0;
            t->SetPixel(x, y, a ? L.checkerA : L.checkerB);
        }
    // Point sampling keeps the cell edges hard instead of blending neighbouring colours.
    t->filterMode = FilterMode::Point;
    t->SetName("demo-checker");
    return t;
}

std::shared_ptr<Texture2D> MakeIcon(const DemoLayout& L) {
    const int n = 64;
    auto t = std::make_shared<Texture2D>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measured from pixel centres, so the offsets run evenly from -31.5 to 31.5 and the
            // dot is symmetric. Its radius is 0.3 * 64 = 19.2 pixels.
            float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
            bool dot = dx * dx + dy * dy < (n * 0.3f) * (n * 0.3f);
            t->SetPixel(x, y, dot ? L.imageDot : L.imageBack);
        }
    t->SetName("demo-icon");
    return t;
}

// The panel is drawn straight into a UI draw list, the way widgets will emit it.
void BuildUi(const DemoLayout& L, const std::shared_ptr<Texture2D>& icon, UiDrawList& ui) {
    // Emptied first because the same list is rebuilt when the window width changes.
    ui.Clear();
    const Rect full{0, 0, 1, 1};
    ui.AddQuad(nullptr, std::nullopt, L.panel, full, Color32::From(L.panelColor));
    ui.AddQuad(icon, std::nullopt, L.image, full, Color32::From(Color::white()));
    ui.AddQuad(nullptr, std::nullopt, L.bar, full, Color32::From(L.barBack));
    // At scale 1 the bar is 250 wide, so the fill covers its left 125.
    Rect fill{L.bar.x, L.bar.y, L.bar.width * L.barFillAmount, L.bar.height};
    ui.AddQuad(nullptr, L.bar, fill, full, Color32::From(L.barFill));
    float e = 6 * L.scale;
    ui.AddQuad(nullptr, std::nullopt, L.button, full, Color32::From(L.buttonEdge));
    // Insets the face by the edge width on all sides: at scale 1 a 250 by 100 button gets a 238 by
    // 88 face. It is added after the edge quad so that the edge shows as a border.
    Rect inner{L.button.x + e, L.button.y + e, L.button.width - 2 * e, L.button.height - 2 * e};
    ui.AddQuad(nullptr, std::nullopt, inner, full, Color32::From(L.buttonColor));

    TextLayoutSettings text;
    text.fontSize = 26 * L.scale;
    text.box = L.caption;
    text.alignment = TextAnchor::MiddleLeft;
    text.wrap = false;
    TextLayout laid = LayoutText(ParseRichText("<b>Inkstride</b> <color=#FFD24A>render</color> demo"), text);
    // A glyph without a font has no atlas to draw from and is skipped.
    for (const LaidGlyph& g : laid.glyphs)
        if (g.font) ui.AddQuad(g.font->atlas(), L.panel, g.rect, g.uv, Color32::From(g.color));
}

void BuildScene(const DemoLayout& L, const std::shared_ptr<Texture2D>& checker) {
    RenderSettings::SetSkyGradient(L.skyTop, L.skyBottom);
    RenderSettings::SetAmbientLight({0.38f, 0.4f, 0.46f, 1});

    auto& camObj = GameObject::Create("Main Camera");
    camObj.SetTag("MainCamera");
    auto& cam = camObj.AddComponent<Camera>();
    cam.fieldOfView = L.fov;
    // The main camera gets no pose of its own here; the brain takes it from the virtual camera
    // below.
    camObj.AddComponent<CameraBrain>();
    auto& vcamObj = GameObject::Create("Demo Camera");
    vcamObj.transform().SetPositionAndRotation(L.cameraPosition, L.CameraRotation());
    // With neither a follow nor a look-at target, the pose is simply the transform set above.
    vcamObj.AddComponent<VirtualCamera>().fieldOfView = L.fov;

    auto& sun = GameObject::Create("Sun");
    sun.transform().SetRotation(Quaternion::Euler(50, -30, 0));
    sun.AddComponent<Light>(Color{1.0f, 0.96f, 0.9f, 1}, 0.9f);

    auto& ground = GameObject::Create("Ground");
    ground.transform().SetPosition({0, -0.1f, 2});
    ground.transform().SetLocalScale({14, 0.2f, 16});
    ground.AddComponent<MeshRenderer>(PrimitiveType::Box, std::make_shared<Material>(L.ground, "Ground"));

    for (const auto& p : L.row) {
        auto& go = GameObject::Create(p.name);
        go.transform().SetPosition(p.position);
        go.transform().SetLocalScale(p.scale);
        // Only the box is turned; the other shapes are round about the vertical axis, so a turn
        // would not show.
        go.transform().SetRotation(Quaternion::Euler(0, p.mesh == PrimitiveType::Box ? 30.0f : 0.0f, 0));
        go.AddComponent<MeshRenderer>(p.mesh, std::make_shared<Material>(p.color, p.name));
    }

    auto& quad = GameObject::Create("Textured Quad");
    quad.transform().SetPosition(L.quadPosition);
    quad.transform().SetLocalScale({L.quadSize, L.quadSize, 1});
    auto quadMat = std::make_shared<Material>(Color::white(), "Checker");
    quadMat->mainTexture = checker;
    // Unlit keeps the checker colours independent of the sun, which its probes count on.
    quadMat->unlit = true;
    quad.AddComponent<MeshRenderer>(PrimitiveType::Quad, quadMat);

    auto& label = GameObject::Create("Label");
    label.transform().SetPosition({0, 0.45f, -1.8f});
    // The size is the world height of one em and replaces the default of 0.5.
    label.AddComponent<TextLabel3D>("Primitives", 0.38f).SetColor({0.12f, 0.14f, 0.2f, 1});

    auto& confetti = GameObject::Create("Confetti");
    confetti.transform().SetPosition(L.confettiPosition);
    ParticleSettings settings = ParticlePresets::Confetti();
    // A fixed seed keeps the confetti from differing between runs by chance.
    settings.randomSeed = 7;
    confetti.AddComponent<ParticleSystem>(settings);
}

}  // namespace

// Predicts pixel positions and colours by calculation alone, without a window or engine. Width and
// height must be those of the rendered frame, and y counts from the bottom.
std::vector<RenderDemoProbe> RenderDemoProbes(int width, int height) {
    DemoLayout L(width, height);
    Matrix4x4 view = Matrix4x4::TRS(L.cameraPosition, L.CameraRotation(), Vector3::one()).inverse();
    // Repeats the scene camera's view. The near and far distances influence depth but not x and y,
    // so the probe positions do not hinge on them.
    Matrix4x4 vp = Matrix4x4::Perspective(L.fov, static_cast<float>(width) / static_cast<float>(height), 0.3f, 1000.0f) * view;
    auto project = [&](Vector3 w) {
        Vector3 ndc = vp.MultiplyPoint(w);
        // Maps -1..1 to pixels: a point in the middle of the view lands on (270, 480) in a 540 by
        // 960 frame.
        return std::pair<int, int>{static_cast<int>((ndc.x + 1) * 0.5f * width), static_cast<int>((ndc.y + 1) * 0.5f * height)};
    };
    std::vector<RenderDemoProbe> probes;
    probes.push_back({"sky top", 6, height - 6, L.skyTop, true, 14});
    for (const auto& p : L.row) {
        auto [x, y] = project(p.position);
        // The row alone passes false: its materials are lit, so shading alters the plain colour,
        // unlike the sky, the unlit quad and the UI.
        probes.push_back({p.name, x, y, p.color, false});
    }
    // Checker cells in the quad's lower half, away from the confetti above it.
    float cell = L.quadSize / static_cast<float>(L.checkerCells);
    // One odd and one even cell, so both colours are covered. Cells are 2.4 / 6 = 0.4 wide, which
    // puts the centres at x = -0.6 and 0.6 and at y = -1.0 from the quad's centre.
    for (int i : {1, 4}) {
        Vector3 local{-L.quadSize / 2 + cell * (i + 0.5f), -L.quadSize / 2 + cell * 0.5f, 0};
        auto [x, y] = project(L.quadPosition + local);
        // Cell (i, 0) is colour A when i is even; the quad's u runs along +X.
        probes.push_back({"checker cell " + std::to_string(i), x, y, i % 2 == 0 ? L.checkerA : L.checkerB, true});
    }
    // Picks a point by fractions of a rectangle: the middle of the image at scale 1 is (135, 145).
    auto at = [](Rect r, float fx, float fy) {
        return std::pair<int, int>{static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy)};
    };
    auto add = [&](const char* name, std::pair<int, int> p, Color c) { probes.push_back({name, p.first, p.second, c, true}); };
    add("image dot", at(L.image, 0.5f, 0.5f), L.imageDot);
    // Six percent in from the corner lies well outside the dot, whose radius is 30 percent of the
    // side.
    add("image corner", at(L.image, 0.06f, 0.06f), L.imageBack);
    add("bar filled half", at(L.bar, 0.25f, 0.5f), L.barFill);
    add("bar empty half", at(L.bar, 0.75f, 0.5f), L.barBack);
    add("button", at(L.button, 0.5f, 0.5f), L.buttonColor);
    return probes;
}

// Returns 0 on success and 1 when an engine already runs, the surface cannot be opened or the
// requested screenshot fails.
int RunRenderDemo(const RenderDemoOptions& options) {
    if (Engine::Current()) {
        Log::Error("Render demo: an engine is already running");
        return 1;
    }
    const bool windowed = options.mode == RenderMode::Window;
    // Only the windowed loop runs on real time; the other modes hand their own step to RunFrame
    // and get no clock.
    Engine engine(windowed ? std::make_unique<MonotonicClock>() : nullptr);
    // Created after the engine and before the renderer. Locals are destroyed in reverse, so the
    // renderer goes while its context still exists and the window detaches while the engine does.
    Window window({options.mode, options.width, options.height, "Inkstride render demo", true});
    if (!window.IsOpen()) {
        Log::Error("Render demo: cannot open the " + std::string(RenderModeName(options.mode)) + " surface: " + window.Error());
        return 1;
    }
    Renderer renderer(&window);
    Log::Info("Render demo: " + std::string(RenderModeName(options.mode)) + " mode, GL renderer: " + renderer.RendererName());
    if (!options.screenshotDir.empty()) Screenshots::Enable(options.screenshotDir);

    // Uses the size the window really got, which may differ from the options.
    DemoLayout layout(Screen::width(), Screen::height());
    auto checker = MakeChecker(layout);
    auto icon = MakeIcon(layout);
    UiDrawList ui;
    BuildUi(layout, icon, ui);
    // The callback holds layout, icon and ui by reference, so frames may be drawn only while these
    // locals live.
    renderer.SetUiProvider([&] {
        // The window may have been resized: lay the panel out again for the current size.
        if (layout.scale != static_cast<float>(Screen::width()) / 540.0f) {
            // The textures are kept, as their pixels depend on the layout's colours and not on the
            // window size.
            layout = DemoLayout(Screen::width(), Screen::height());
            BuildUi(layout, icon, ui);
        }
        return &ui;
    });
    BuildScene(layout, checker);

    int status = 0;
    if (windowed) {
        bool quit = false;
        auto conn = window.QuitRequested.Subscribe([&] { quit = true; });
        auto next = std::chrono::steady_clock::now();
        while (!quit && !engine.QuitRequested()) {
            engine.Frame();
            // Vertical sync paces the swap; without it, hold the target frame rate here.
            if (!Screen::vSync() && Screen::targetFrameRate() > 0) {
                // Advances from the previous deadline, not from now, so small delays do not add
                // up. At 60 frames per second a step is 16666 microseconds, and a late frame does
                // not sleep at all.
                next += std::chrono::microseconds(1000000 / Screen::targetFrameRate());
                std::this_thread::sleep_until(next);
            }
        }
        // The handler refers to the local quit flag, so it must go before that flag does.
        window.QuitRequested.Unsubscribe(conn);
    } else {
        // A constant step makes the simulated time depend on the frame count alone: 60 frames are
        // one second on a machine of any speed.
        for (int i = 0; i < options.frames; ++i) engine.RunFrame(1.0f / 60.0f);
        // Headless mode has no frame to capture, so a screenshot directory there is ignored and
        // not counted as a failure.
        if (!options.screenshotDir.empty() && options.mode != RenderMode::Headless) {
            if (!Screenshots::Take(options.screenshotName)) status = 1;
        }
    }
    // The directory is static state and would otherwise stay set after the demo returns.
    Screenshots::Disable();
    // Clears the scene while the renderer, window and engine are all still alive.
    engine.scene().DestroyAll();
    return status;
}

}  // namespace platform
