#include "game/characters/RunnerFace.h"

#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/math/Mathf.h"
#include "platform/texture/Texture2D.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

using platform::Color;

namespace {

constexpr int Width = 256, Height = 128;
constexpr float FrontU = 0.25f;

// Distance to an ellipse's edge in units of its radii: below 1 inside.
float Ellipse(float u, float v, float cu, float cv, float ru, float rv) {
    const float du = (u - cu) / ru, dv = (v - cv) / rv;
    return std::sqrt(du * du + dv * dv);
}

// Coverage of a shape edge at distance `d` (radii units), soft over `soft` of a radius.
float Cover(float d, float soft) { return platform::Mathf::Clamp01((1.0f - d) / soft); }

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

std::shared_ptr<platform::Texture2D> PaintFace(Color skin) {
    const Color ink{0.13f, 0.12f, 0.16f, 1}, white{1, 1, 1, 1}, blush{0.97f, 0.55f, 0.55f, 1},
        mouth{0.55f, 0.16f, 0.2f, 1};
    auto tex = std::make_shared<platform::Texture2D>(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const float u = (x + 0.5f) / Width, v = (y + 0.5f) / Height;
            Color c = skin;
            for (float side : {-1.0f, 1.0f}) {
                const float eu = FrontU + side * 0.048f;
                c = Mix(c, blush, 0.55f * Cover(Ellipse(u, v, FrontU + side * 0.075f, 0.43f, 0.022f, 0.045f), 0.5f));
                c = Mix(c, ink, Cover(Ellipse(u, v, eu, 0.56f, 0.017f, 0.075f), 0.15f));
                c = Mix(c, white, Cover(Ellipse(u, v, eu - 0.005f, 0.6f, 0.006f, 0.022f), 0.3f));
            }
            // The smile: a band between two circles, lower half only.
            const float d = Ellipse(u, v, FrontU, 0.42f, 0.045f, 0.1f);
            if (v < 0.42f) c = Mix(c, mouth, Cover(std::abs(d - 0.85f) / 0.13f, 0.35f));
            tex->SetPixel32(x, y, platform::Color32::From(c));
        }
    tex->Apply();
    tex->SetName("RunnerFace");
    return tex;
}

}  // namespace

std::shared_ptr<platform::Texture2D> RunnerFaceTexture(Color skin) {
    // Painting is the slow part: keep one painted original per skin and hand out copies, so each
    // runner's texture stays its own (the renderer keeps its GPU object on the texture).
    static std::mutex mutex;
    static std::vector<std::pair<Color, std::shared_ptr<const platform::Texture2D>>> painted;
    std::lock_guard lock(mutex);
    for (auto& [colour, texture] : painted)
        if (colour == skin) return texture->Clone();
    return painted.emplace_back(skin, PaintFace(skin)).second->Clone();
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
