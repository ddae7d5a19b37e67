/*
 * Builds a demo scene and UI from one set of layout constants, runs it for a fixed number of
 * frames or until quit, and separately works out which colours the finished picture must hold at
 * chosen pixels. The builders place objects from DemoLayout, while RenderDemoProbes repeats the
 * camera and canvas maths on the same numbers without rendering, so a change to either side has to
 * be matched in the other. RunRenderDemo brings up engine, window and renderer in that order, then
 * the scene, then the UI, whose button needs the particle system that the scene returns.
 */
#include "platform/renderdemo/RenderDemo.h"

#include <chrono>
#include <cmath>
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
#include "platform/render/VirtualCamera.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/screen/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/uidraw/UiDrawList.h"

namespace platform {

namespace {

// The name labels the object, its material and its probe alike. The position is also the point the
// probe projects, so the camera needs a clear view of it.
struct DemoPrimitive {
    const char* name;
    PrimitiveType mesh;
    Vector3 position;
    Vector3 scale;
    Color color;
};

// The run and the probes each construct their own default instance, so a value has to be changed
// in these defaults to reach both.
struct DemoLayout {
    Vector3 cameraPosition{0, 3.2f, -8.5f};
    Vector3 cameraTarget{0, 1.2f, 0};
    float fov = 60;
    // The box's y of 0.45 is half its 0.9 scale, which puts its underside at y = 0, level with the
    // top of the ground slab (-0.1 + 0.2 / 2).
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

    // UI, in canvas units (reference 1080 x 1920, origin bottom left). The panel sits at the bottom
    // centre of the canvas; its widgets are placed from the panel's bottom left corner.
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    Rect panel{0, 40, 1000, 500};  // x is the offset from the canvas centre line
    Rect image{40, 60, 380, 380};
    Rect bar{460, 340, 500, 80};
    Rect button{460, 60, 500, 200};
    Rect caption{460, 428, 520, 68};
    // x = 440 falls in the gap between the image, which ends at 40 + 380 = 420, and the other
    // widgets, which start at 460.
    Vector2 panelBlank{440, 300};  // a point of the panel no widget covers
    Color panelColor{0.1f, 0.12f, 0.2f, 1};
    Color imageBack{0.98f, 0.95f, 0.85f, 1};
    Color imageDot{0.92f, 0.25f, 0.55f, 1};
    Color barBack{0.22f, 0.22f, 0.28f, 1};
    Color barFill{0.3f, 0.85f, 0.4f, 1};
    // Must stay between 0.25 and 0.75, the two points along the bar that the probes read as filled
    // and empty.
    float barFillAmount = 0.5f;
    Color buttonColor{0.96f, 0.6f, 0.15f, 1};
    Color buttonLabel{0.1f, 0.12f, 0.2f, 1};
    int captionSize = 48;
    int labelSize = 96;

    // Screen pixels per canvas unit for a screen of w x h, as the canvas computes it.
    float CanvasScale(int w, int h) const {
        // Blends the width and height ratios as logarithms, so a doubling and a halving cancel
        // out. At 540 x 960 both logs are -1 and the scale is 0.5; at 1080 x 960 they are 0 and
        // -1, giving 2^-0.5, about 0.71. Both sizes must be positive.
        float logW = std::log2(static_cast<float>(w) / referenceResolution.x);
        float logH = std::log2(static_cast<float>(h) / referenceResolution.y);
        return std::exp2(logW + (logH - logW) * matchWidthOrHeight);
    }
    // A widget rect (relative to the panel) in screen pixels.
    Rect OnScreen(Rect r, int w, int h) const {
        float s = CanvasScale(w, h);
        // Mirrors the panel's bottom centre anchor. At 540 x 960 the canvas is 540 / 0.5 = 1080
        // units wide, so the panel starts at 540 - 500 + 0 = 40, and the image's left edge lands
        // on pixel (40 + 40) * 0.5 = 40.
        float panelX = static_cast<float>(w) / s / 2 - panel.width / 2 + panel.x;
        return {(panelX + r.x) * s, (panel.y + r.y) * s, r.width * s, r.height * s};
    }

    // Used for both the virtual camera and the probes' view matrix, so the two agree. Position and
    // target must differ, or there is no direction to normalize.
    Quaternion CameraRotation() const { return Quaternion::LookRotation((cameraTarget - cameraPosition).normalized()); }
};

std::shared_ptr<Texture2D> MakeChecker(const DemoLayout& L) {
    const int n = 96;
    auto t = std::make_shared<Texture2D>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The multiplication has to come before the integer division, as x / n alone would be
            // 0 throughout. With 6 cells over 96 texels, x = 20 gives 120 / 96 = 1, so texel (20,
            // 0) has an odd sum and takes colour B.
            bool a = ((x * L.checkerCells / n) + (y * L.checkerCells / n)) % 2 == 0;
            t->SetPixel(x, y, a ? L.checkerA : L.checkerB);
        }
    // Point filtering keeps the cell edges hard instead of blending the two colours across them.
    t->filterMode = FilterMode::Point;
    t->SetName("demo-checker");
    return t;
}

std::shared_ptr<Texture2D> MakeIcon(const DemoLayout& L) {
    const int n = 64;
    auto t = std::make_shared<Texture2D>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Adding 0.5 measures from the texel's centre, which keeps the dot symmetric in an
            // even-sized texture.
            float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
            // Compares squared distances, with a radius of 64 * 0.3 = 19.2 texels.
            bool dot = dx * dx + dy * dy < (n * 0.3f) * (n * 0.3f);
            t->SetPixel(x, y, dot ? L.imageDot : L.imageBack);
        }
    t->SetName("demo-icon");
    return t;
}

// A child of `parent` covering `r` (canvas units from the parent's bottom left corner).
GameObject& MakeUiObject(const char* name, Transform& parent, Rect r) {
    GameObject& go = GameObject::Create(name, &parent);
    go.SetLayer(Layers::NameToLayer("UI"));
    RectTransform& rt = RectTransform::Of(go);
    // With anchors and pivot all at the bottom left, the anchored position is the widget's own
    // corner, the same reading of the rect that OnScreen uses.
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetPivot({0, 0});
    rt.SetSizeDelta({r.width, r.height});
    rt.SetAnchoredPosition({r.x, r.y});
    return go;
}

// Takes no rect: the child follows its parent's size, so the bar's fill and the button's label
// need no layout numbers of their own.
GameObject& MakeStretched(const char* name, Transform& parent) {
    GameObject& go = GameObject::Create(name, &parent);
    go.SetLayer(Layers::NameToLayer("UI"));
    RectTransform::Of(go).Stretch();
    return go;
}

// The UI panel as widgets under a canvas: a plain panel, a sprite, a half-filled bar, a rich-text
// caption and a button that replays the confetti.
void BuildUi(const DemoLayout& L, const std::shared_ptr<Texture2D>& icon, const Ref<ParticleSystem>& confetti) {
    auto& canvasObj = GameObject::Create("Demo Canvas");
    canvasObj.SetLayer(Layers::NameToLayer("UI"));
    auto& canvas = canvasObj.AddComponent<Canvas>();
    canvas.SetSortingOrder(10);
    // CanvasScale reads these same two settings; setting others here would shift the widgets away
    // from their probes.
    canvas.SetReferenceResolution(L.referenceResolution);
    canvas.SetMatchWidthOrHeight(L.matchWidthOrHeight);

    auto& panel = GameObject::Create("Panel", &canvasObj.transform());
    panel.SetLayer(Layers::NameToLayer("UI"));
    RectTransform& panelRt = RectTransform::Of(panel);
    panelRt.SetAnchors({0.5f, 0}, {0.5f, 0});
    panelRt.SetPivot({0.5f, 0});
    panelRt.SetSizeDelta({L.panel.width, L.panel.height});
    panelRt.SetAnchoredPosition({L.panel.x, L.panel.y});
    panel.AddComponent<Image>().SetColor(L.panelColor);
    Transform& p = panel.transform();

    auto& iconImage = MakeUiObject("Icon", p, L.image).AddComponent<Image>();
    iconImage.SetSprite(Sprite::FromTexture(icon, "demo-icon"));
    iconImage.SetPreserveAspect(true);

    auto& track = MakeUiObject("Bar", p, L.bar);
    track.AddComponent<Image>().SetColor(L.barBack);
    // The fill lies over the track, so the part left unfilled shows the track's colour.
    auto& fill = MakeStretched("Fill", track.transform()).AddComponent<Image>();
    fill.SetColor(L.barFill);
    fill.SetType(Image::Type::Filled);
    fill.SetFillMethod(Image::FillMethod::Horizontal);
    fill.SetFillOrigin(Image::Left);
    fill.SetFillAmount(L.barFillAmount);
    fill.SetRaycastTarget(false);

    auto& caption = MakeUiObject("Caption", p, L.caption).AddComponent<Text>();
    caption.SetText("<b>Inkstride</b> <color=#FFC629>render</color> demo");
    caption.SetFontSize(L.captionSize);
    caption.SetAlignment(TextAnchor::MiddleLeft);
    caption.SetWrapping(false);
    caption.SetRaycastTarget(false);

    auto& buttonObj = MakeUiObject("Play Button", p, L.button);
    auto& face = buttonObj.AddComponent<Image>();
    face.SetColor(L.buttonColor);
    auto& button = buttonObj.AddComponent<Button>();
    button.SetTargetGraphic(&face);
    auto& label = MakeStretched("Label", buttonObj.transform()).AddComponent<Text>();
    label.SetText("PLAY");
    label.SetFontSize(L.labelSize);
    label.SetBold(true);
    label.SetAlignment(TextAnchor::MiddleCenter);
    label.SetWrapping(false);
    label.SetColor(L.buttonLabel);
    // The label covers the whole button, so it must let the pointer through to the face behind it.
    label.SetRaycastTarget(false);
    // The Ref is captured by value because the handler outlives this call, and it is resolved on
    // each click in case the particle system is gone by then. Clearing first drops particles still
    // in flight, so the burst starts afresh.
    button.onClick.Subscribe([confetti] {
        if (ParticleSystem* ps = confetti.Get()) {
            ps->Clear();
            ps->Play();
        }
    });
}

Ref<ParticleSystem> BuildScene(const DemoLayout& L, const std::shared_ptr<Texture2D>& checker) {
    RenderSettings::SetSkyGradient(L.skyTop, L.skyBottom);
    RenderSettings::SetAmbientLight({0.38f, 0.4f, 0.46f, 1});

    auto& camObj = GameObject::Create("Main Camera");
    camObj.SetTag("MainCamera");
    auto& cam = camObj.AddComponent<Camera>();
    cam.fieldOfView = L.fov;
    // The camera object gets no transform here; its view comes from the virtual camera below, by
    // way of the brain. Both are given the same field of view, which the probes use too.
    camObj.AddComponent<CameraBrain>();
    auto& vcamObj = GameObject::Create("Demo Camera");
    vcamObj.transform().SetPositionAndRotation(L.cameraPosition, L.CameraRotation());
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
        // Only the box is turned, since the other three shapes are round about the Y axis and
        // would look the same.
        go.transform().SetRotation(Quaternion::Euler(0, p.mesh == PrimitiveType::Box ? 30.0f : 0.0f, 0));
        go.AddComponent<MeshRenderer>(p.mesh, std::make_shared<Material>(p.color, p.name));
    }

    auto& quad = GameObject::Create("Textured Quad");
    quad.transform().SetPosition(L.quadPosition);
    quad.transform().SetLocalScale({L.quadSize, L.quadSize, 1});
    auto quadMat = std::make_shared<Material>(Color::white(), "Checker");
    quadMat->mainTexture = checker;
    // Unlit and tinted white, the quad shows the texture's colours unshaded, which lets the
    // checker probes demand an exact match.
    quadMat->unlit = true;
    quad.AddComponent<MeshRenderer>(PrimitiveType::Quad, quadMat);

    auto& label = GameObject::Create("Label");
    label.transform().SetPosition({0, 0.45f, -1.8f});
    label.AddComponent<TextLabel3D>("Primitives", 0.38f).SetColor({0.12f, 0.14f, 0.2f, 1});

    auto& confetti = GameObject::Create("Confetti");
    confetti.transform().SetPosition(L.confettiPosition);
    ParticleSettings settings = ParticlePresets::Confetti();
    // A fixed seed makes the burst repeatable from run to run.
    settings.randomSeed = 7;
    return Ref<ParticleSystem>(&confetti.AddComponent<ParticleSystem>(settings));
}

}  // namespace

std::vector<RenderDemoProbe> RenderDemoProbes(int width, int height) {
    DemoLayout L;
    // The inverse of the camera's placement takes world points into camera space.
    Matrix4x4 view = Matrix4x4::TRS(L.cameraPosition, L.CameraRotation(), Vector3::one()).inverse();
    Matrix4x4 vp =
        Matrix4x4::Perspective(L.fov, static_cast<float>(width) / static_cast<float>(height), 0.3f, 1000.0f) * view;
    auto project = [&](Vector3 w) {
        // Visible points come out between -1 and 1 on each axis; an x of 0 at width 540 maps to
        // pixel 270. y is not flipped, because probes count from the bottom.
        Vector3 ndc = vp.MultiplyPoint(w);
        return std::pair<int, int>{static_cast<int>((ndc.x + 1) * 0.5f * width),
                                   static_cast<int>((ndc.y + 1) * 0.5f * height)};
    };
    std::vector<RenderDemoProbe> probes;
    // Sampled a few pixels inside the corner, where the gradient may have left its end colour
    // slightly, with a tolerance of 14 instead of the default 12.
    probes.push_back({"sky top", 6, height - 6, L.skyTop, true, 14});
    for (const auto& p : L.row) {
        auto [x, y] = project(p.position);
        // Lighting changes these colours, so the probe is not exact. The projected point is the
        // shape's centre, whose pixel is covered by the surface in front of it.
        probes.push_back({p.name, x, y, p.color, false});
    }
    // Checker cells in the quad's lower half, away from the confetti above it.
    float cell = L.quadSize / static_cast<float>(L.checkerCells);
    // One odd and one even cell, so both checker colours are tested.
    for (int i : {1, 4}) {
        // Centre of cell (i, 0). Cells are 2.4 / 6 = 0.4 wide, so i = 1 gives x = -1.2 + 0.6 =
        // -0.6 and y = -1.0. The quad is not rotated, so the offset can be added straight to its
        // position.
        Vector3 local{-L.quadSize / 2 + cell * (i + 0.5f), -L.quadSize / 2 + cell * 0.5f, 0};
        auto [x, y] = project(L.quadPosition + local);
        // Cell (i, 0) is colour A when i is even; the quad's u runs along +X.
        probes.push_back({"checker cell " + std::to_string(i), x, y, i % 2 == 0 ? L.checkerA : L.checkerB, true});
    }
    auto at = [&](Rect r, float fx, float fy) {
        Rect px = L.OnScreen(r, width, height);
        return std::pair<int, int>{static_cast<int>(px.x + px.width * fx), static_cast<int>(px.y + px.height * fy)};
    };
    auto add = [&](const char* name, std::pair<int, int> p, Color c) {
        probes.push_back({name, p.first, p.second, c, true});
    };
    // A rect of zero size turns the helper into a plain point lookup; the fractions have no
    // effect.
    add("panel", at({L.panelBlank.x, L.panelBlank.y, 0, 0}, 0, 0), L.panelColor);
    add("image dot", at(L.image, 0.5f, 0.5f), L.imageDot);
    // 6% in from the corner is about texel 4 of 64 on both axes, well outside the dot.
    add("image corner", at(L.image, 0.06f, 0.06f), L.imageBack);
    add("bar filled half", at(L.bar, 0.25f, 0.5f), L.barFill);
    add("bar empty half", at(L.bar, 0.75f, 0.5f), L.barBack);
    // Left of the label, which is centred on the button.
    add("button", at(L.button, 0.1f, 0.5f), L.buttonColor);
    return probes;
}

int RunRenderDemo(const RenderDemoOptions& options) {
    if (Engine::Current()) {
        Log::Error("Render demo: an engine is already running");
        return 1;
    }
    const bool windowed = options.mode == RenderMode::Window;
    // Only the window runs on a real clock; the other modes pass a fixed step to each frame.
    Engine engine(windowed ? std::make_unique<MonotonicClock>() : nullptr);
    Window window({options.mode, options.width, options.height, "Inkstride render demo", true});
    if (!window.IsOpen()) {
        Log::Error("Render demo: cannot open the " + std::string(RenderModeName(options.mode)) +
                   " surface: " + window.Error());
        return 1;
    }
    Renderer renderer(&window);
    Log::Info("Render demo: " + std::string(RenderModeName(options.mode)) +
              " mode, GL renderer: " + renderer.RendererName());
    if (!options.screenshotDir.empty()) Screenshots::Enable(options.screenshotDir);

    DemoLayout layout;
    auto checker = MakeChecker(layout);
    auto icon = MakeIcon(layout);
    Ref<ParticleSystem> confetti = BuildScene(layout, checker);
    BuildUi(layout, icon, confetti);
    // Lives outside the callback, which returns its address and refills the same list on each
    // call.
    UiDrawList ui;
    // Rebuilt every frame: the canvas follows window resizes and the button's pressed tint.
    renderer.SetUiProvider([&ui]() -> const UiDrawList* {
        UiSystem::BuildDrawList(ui);
        return &ui;
    });

    int status = 0;
    if (windowed) {
        bool quit = false;
        auto conn = window.QuitRequested.Subscribe([&] { quit = true; });
        auto next = std::chrono::steady_clock::now();
        while (!quit && !engine.QuitRequested()) {
            engine.Frame();
            // Vertical sync paces the swap; without it, hold the target frame rate here.
            if (!Screen::vSync() && Screen::targetFrameRate() > 0) {
                // The deadline advances from the previous deadline, not from the current time, so
                // oversleeping does not add up. At 60 frames per second the step is 16666
                // microseconds; after a slow frame the sleep returns at once.
                next += std::chrono::microseconds(1000000 / Screen::targetFrameRate());
                std::this_thread::sleep_until(next);
            }
        }
        // The handler refers to a local of this block, so it must be removed before the block
        // ends.
        window.QuitRequested.Unsubscribe(conn);
    } else {
        // The fixed step ties the picture to the frame count and not to the machine's speed: 20
        // frames are a third of a second.
        for (int i = 0; i < options.frames; ++i) engine.RunFrame(1.0f / 60.0f);
        if (!options.screenshotDir.empty() && options.mode != RenderMode::Headless) {
            // A failed screenshot only sets the result, so the cleanup below still runs.
            if (!Screenshots::Take(options.screenshotName)) status = 1;
        }
    }
    Screenshots::Disable();
    // Objects are destroyed while the renderer, window and engine still exist; those locals go
    // when the function returns.
    engine.scene().DestroyAll();
    return status;
}

}  // namespace platform
