/*
 * Paints a set of UI sprites and small flag images from simple geometric shapes and writes them as
 * PNG files, together with two JSON files. WriteScreenContent creates the folders, then runs each
 * drawing step with one shared Writer, which remembers whether a save has failed. Flags are stored
 * as drawing functions keyed by code. WriteFlags runs them against a common rounded outline and
 * records each image path in the index that becomes flags.json. Coordinates have y growing upward,
 * and later fills cover earlier ones, so the order of the Fill calls is part of each picture.
 */
#include "Content.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Painter.h"

namespace screengen {

namespace {

using platform::Color;
using P = Painter;
constexpr float Pi = 3.14159265f;

// Splits a 0xRRGGBB number into channels from 0 to 1; opacity comes only from the second argument.
// For example, 0x2A8CFA gives 42/255, 140/255 and 250/255. Bits above the lowest 24 are masked
// away, so an alpha byte placed there would be ignored.
Color Hex(unsigned rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, a};
}

const Color White{1, 1, 1, 1};
const Color Outline = Hex(0x2B2F3A);

// Joins the output folder to relative names such as "sprites/coin.png". The ok flag only ever goes
// from true to false, so one failed save is remembered while the remaining images are still
// attempted.
struct Writer {
    std::string dir;
    bool ok = true;
    void Save(const Painter& p, const std::string& name) {
        std::string path = dir + "/" + name;
        if (!p.Save(path)) {
            std::cerr << "screengen: cannot write " << path << "\n";
            ok = false;
        }
    }
};

// White shapes, tinted by the UI: buttons get a darker lip so they read as pressable.
void Shapes(Writer& w) {
    {
        Painter p(512, 192);
        p.Fill(P::RoundRect(0, 0, 512, 192, 64), Hex(0xBFBFBF));
        // Starts 18 units higher than the grey shape beneath it, which leaves the grey showing
        // along the bottom edge as the lip.
        p.Fill(P::RoundRect(0, 18, 512, 192, 64), White);
        p.Fill(P::RoundRect(24, 120, 488, 176, 28), Color{1, 1, 1, 0.35f});
        w.Save(p, "sprites/button.png");
    }
    {
        Painter p(512, 128);
        p.Fill(P::RoundRect(0, 0, 512, 128, 64), White);
        w.Save(p, "sprites/pill.png");
    }
    {
        Painter p(512, 512);
        p.Fill(P::RoundRect(0, 0, 512, 512, 56), White);
        w.Save(p, "sprites/card.png");
    }
    {
        Painter p(256, 256);
        p.Fill(P::Circle(128, 128, 126), White);
        w.Save(p, "sprites/circle.png");
    }
    {
        Painter p(256, 256);
        p.Fill(P::Ring(128, 128, 126, 104), White);
        w.Save(p, "sprites/ring.png");
    }
    {
        Painter p(800, 94);
        p.Fill(P::RoundRect(0, 0, 800, 94, 22), White);
        w.Save(p, "sprites/row.png");
    }
    for (auto [name, colour] : {std::pair{"frame", Hex(0x2A8CFA)}, std::pair{"frame_gold", Hex(0xFFC226)}}) {
        Painter p(816, 110);
        // Subtracting a rectangle inset by 9 units on each side leaves a 9-unit border and an
        // unpainted middle.
        p.Fill(P::Minus(P::RoundRect(0, 0, 816, 110, 28), P::RoundRect(9, 9, 807, 101, 20)), colour);
        w.Save(p, std::string("sprites/") + name + ".png");
    }
    {
        Painter p(64, 64);
        p.Fill(P::Polygon({{4, 60}, {60, 60}, {32, 6}}), White);
        w.Save(p, "sprites/gauge.png");
    }
    {
        // Soft rays behind the emoji.
        Painter p(512, 512);
        // Twelve rays start 30 degrees apart. Each is Pi/14 wide, about 12.9 degrees, so roughly
        // 17 degrees stay empty between neighbours. The tips lie at radius 300, beyond the point
        // where the fade reaches zero at 256, so the straight outer edge of each triangle is never
        // visible.
        for (int i = 0; i < 12; ++i) {
            float a0 = 2 * Pi * static_cast<float>(i) / 12, a1 = a0 + Pi / 14;
            p.FillWith(P::Polygon({{256, 256},
                                   {256 + 300 * std::cos(a0), 256 + 300 * std::sin(a0)},
                                   {256 + 300 * std::cos(a1), 256 + 300 * std::sin(a1)}}),
                       [](float x, float y) {
                           float d = std::hypot(x - 256, y - 256) / 256;
                           // The clamp matters because the triangles extend past radius 256: at
                           // distance 300, 1 - d would be about -0.17, a negative opacity.
                           return Color{1, 1, 1, std::max(0.0f, 1 - d)};
                       });
        }
        // A round glow over the inner part of the rays, falling from half opacity at the centre to
        // zero at radius 200.
        p.FillWith(P::Circle(256, 256, 200), [](float x, float y) {
            float d = std::hypot(x - 256, y - 256) / 200;
            return Color{1, 1, 1, 0.5f * (1 - d)};
        });
        w.Save(p, "sprites/glow.png");
    }
}

void Coin(Writer& w) {
    Painter p(128, 128);
    // The dark disc sits 6 units lower than the lighter one above it, so it shows mainly as a
    // thick rim along the bottom of the coin.
    p.Fill(P::Circle(64, 60, 62), Hex(0xC07A00));
    p.Fill(P::Circle(64, 66, 60), Hex(0xF5B301));
    p.Fill(P::Circle(64, 66, 46), Hex(0xFFD34D));
    std::vector<std::pair<float, float>> star;
    // Ten points, 36 degrees apart, alternate between radius 32 and 14 to give a five-pointed
    // star. Starting at Pi/2 puts the first tip straight up at (64, 98); the next point is an
    // inner corner near (55.8, 77.3).
    for (int i = 0; i < 10; ++i) {
        float a = Pi / 2 + static_cast<float>(i) * Pi / 5;
        float r = i % 2 ? 14.0f : 32.0f;
        star.emplace_back(64 + r * std::cos(a), 66 + r * std::sin(a));
    }
    p.Fill(P::Polygon(star), Hex(0xFFF3C4));
    p.Fill(P::Ring(64, 66, 60, 57), Color{1, 1, 1, 0.5f});
    w.Save(p, "sprites/coin.png");
}

// The pointing hand of the hints: white with a dark outline, the index finger up.
void Hand(Writer& w) {
    Painter p(256, 256);
    // Builds the same hand at two sizes: grow widens each capsule's radius and pushes the palm's
    // sides outward, so both versions share one set of coordinates.
    auto shapes = [](float grow) {
        std::vector<P::Shape> s;
        s.push_back(P::Capsule(100, 150, 100, 228, 21 + grow));                              // index finger
        s.push_back(P::RoundRect(62 - grow, 24 - grow, 196 + grow, 150 + grow, 34 + grow));  // palm
        s.push_back(P::Capsule(140, 138, 140, 156, 20 + grow));
        s.push_back(P::Capsule(168, 130, 168, 146, 19 + grow));
        s.push_back(P::Capsule(192, 118, 192, 132, 17 + grow));
        s.push_back(P::Capsule(70, 96, 34, 140, 20 + grow));  // thumb
        return s;
    };
    // The enlarged dark parts must all be painted before any white part. The white then covers the
    // outlines where fingers and palm overlap, leaving a 7-unit outline around the whole hand;
    // painting part by part would draw dark lines across it.
    for (auto& s : shapes(7)) p.Fill(s, Outline);
    for (auto& s : shapes(0)) p.Fill(s, White);
    p.Fill(P::Capsule(126, 60, 176, 60, 3), Hex(0xD0D4DC));
    w.Save(p, "sprites/hand.png");
}

void Emojis(Writer& w) {
    for (bool win : {true, false}) {
        Painter p(256, 256);
        p.Fill(P::Circle(128, 124, 124), Hex(0xE0A000));
        p.Fill(P::Circle(128, 130, 120), Hex(0xFFCC33));
        p.Fill(P::Circle(128, 150, 90), Color{1, 1, 1, 0.12f});
        p.Fill(P::RoundRect(80, 140, 104, 186, 12), Outline);
        p.Fill(P::RoundRect(152, 140, 176, 186, 12), Outline);
        // Returns a test for a curved stroke: points within t of a circle of radius r, cut to its
        // lower or upper part. The smile uses centre y 118 and radius 60, so it keeps only points
        // below y = 97; the frown keeps points above 30 + 25.2 = 55.2. The inner lambda copies its
        // values because it is used after arc has returned.
        auto arc = [](float cx, float cy, float r, float t, bool lower) {
            return [=](float x, float y) {
                float d = std::hypot(x - cx, y - cy);
                return std::fabs(d - r) <= t && (lower ? y < cy - r * 0.35f : y > cy + r * 0.45f);
            };
        };
        if (win)
            p.Fill(arc(128, 118, 60, 9, true), Outline);
        else
            p.Fill(arc(128, 30, 56, 9, false), Outline);
        if (!win) p.Fill(P::Circle(186, 132, 12), Hex(0x5BB8FF));
        w.Save(p, std::string("sprites/") + (win ? "emoji_win" : "emoji_lose") + ".png");
    }
}

void Icons(Writer& w) {
    {
        Painter p(128, 128);
        // Each wave swings 8 units around y0 and extends 6 units to either side of that curve. The
        // one at 34 therefore stays between 20 and 48, and the next between 50 and 78, so the
        // waves never touch.
        for (float y0 : {34.0f, 64.0f, 94.0f})
            p.Fill(
                [y0](float x, float y) { return x > 10 && x < 118 && std::fabs(y - (y0 + 8 * std::sin(x / 10))) < 6; },
                White);
        w.Save(p, "sprites/icon_swim.png");
    }
    {
        Painter p(128, 128);
        p.Fill(P::RoundRect(26, 6, 40, 122, 7), White);
        p.Fill(P::RoundRect(88, 6, 102, 122, 7), White);
        for (float y : {24.0f, 52.0f, 80.0f, 108.0f}) p.Fill(P::RoundRect(30, y - 6, 98, y + 6, 5), White);
        w.Save(p, "sprites/icon_climb.png");
    }
    {
        Painter p(128, 128);
        for (float x0 : {22.0f, 62.0f}) {
            p.Fill(P::Capsule(x0, 104, x0 + 36, 64, 10), White);
            p.Fill(P::Capsule(x0 + 36, 64, x0, 24, 10), White);
        }
        w.Save(p, "sprites/icon_run.png");
    }
    {
        Painter p(128, 128);
        for (int row = 0; row < 4; ++row) {
            float y0 = 10 + static_cast<float>(row) * 28;
            // Shifts alternate rows by half of the 52-unit brick spacing. Even rows start at x = 0
            // and odd rows at -26, and the intersection trims whatever falls outside 6 to 122.
            // Bricks are 46 wide and 24 high, leaving joints of 6 and 4 units.
            float offset = row % 2 ? 0 : 26;
            for (float x0 = -26 + offset; x0 < 128; x0 += 52)
                p.Fill(P::Intersect(P::RoundRect(x0 + 3, y0, x0 + 49, y0 + 24, 5), P::Rect(6, 0, 122, 128)), White);
        }
        w.Save(p, "sprites/icon_hit.png");
    }
    {
        Painter p(128, 128);
        p.Fill(P::Polygon({{64, 122}, {118, 66}, {10, 66}}), White);
        p.Fill(P::RoundRect(44, 8, 84, 72, 8), White);
        w.Save(p, "sprites/icon_lift.png");
    }
    {
        Painter p(128, 128);
        p.Fill(
            [](float x, float y) {
                float d = std::hypot(x - 64, y - 64);
                float a = std::atan2(y - 64, x - 64);
                // Keeps a ring between radius 34 and 50 but leaves out angles from 0.15 to 1.25
                // radians, about 9 to 72 degrees. That opening is in the upper right, where the
                // arrowhead is painted next.
                return d <= 50 && d >= 34 && !(a > 0.15f && a < 1.25f);
            },
            White);
        p.Fill(P::Polygon({{98, 96}, {122, 62}, {82, 60}}), White);
        w.Save(p, "sprites/icon_refresh.png");
    }
    {
        Painter p(128, 128);
        p.Fill(P::Circle(64, 48, 40), White);
        p.Fill(P::Polygon({{64, 124}, {98, 64}, {30, 64}}), White);
        p.Fill(P::Circle(50, 44, 12), Color{0, 0, 0, 0.15f});
        w.Save(p, "sprites/ink.png");
    }
    {
        Painter p(128, 128);
        p.Fill(P::RoundRect(30, 6, 98, 22, 6), White);
        p.Fill(P::Rect(56, 20, 72, 50), White);
        // The bowl has a half-width of 40 from y = 70 upward and narrows by 0.35 per unit below
        // that: at y = 48 it is 40 - 22 * 0.35 = 32.3. The max keeps the upper sides straight
        // instead of letting them widen.
        p.Fill([](float x,
                  float y) { return y >= 48 && y <= 120 && std::fabs(x - 64) <= 40 - std::max(0.0f, 70 - y) * 0.35f; },
               White);
        p.Fill(P::Ring(24, 96, 18, 9), White);
        p.Fill(P::Ring(104, 96, 18, 9), White);
        w.Save(p, "sprites/cup.png");
    }
    {
        Painter p(96, 96);
        p.Fill(P::RoundRect(4, 14, 92, 82, 10), Outline);
        // Only squares with an even i + j are painted; the dark plate beneath supplies the others.
        // The 8 by 6 grid of 10-unit squares exactly fills the inner area from (8, 18) to (88,
        // 78), and the intersection rounds its corners.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 6; ++j)
                if ((i + j) % 2 == 0)
                    p.Fill(P::Intersect(P::Rect(8 + i * 10.0f, 18 + j * 10.0f, 18 + i * 10.0f, 28 + j * 10.0f),
                                        P::RoundRect(8, 18, 88, 78, 6)),
                           White);
        w.Save(p, "sprites/flag_finish.png");
    }
}

// The padlock on locked canvases: a gold body with a shine and a dark keyhole under a steel
// shackle, outlined so it reads on the grey plate.
void Lock(Writer& w) {
    Painter p(128, 128);
    p.Fill(P::Ring(64, 74, 36, 22), Outline);
    // Only the part of the steel ring above y = 60 is kept. The gold body's outline, painted
    // later, reaches up to y = 76 and hides the lower half of the dark ring, which leaves an arch
    // standing on the body.
    p.Fill(P::Minus(P::Ring(64, 74, 32, 26), P::Rect(0, 0, 128, 60)), Hex(0xC9CED8));
    p.Fill(P::Rect(28, 60, 38, 76), Outline);
    p.Fill(P::Rect(90, 60, 100, 76), Outline);
    // The steel legs span x 32 to 38 and 90 to 96, matching the ring's radii of 32 and 26 around x
    // = 64, so the arch continues straight down into the body.
    p.Fill(P::Rect(32, 60, 38, 74), Hex(0xC9CED8));
    p.Fill(P::Rect(90, 60, 96, 74), Hex(0xC9CED8));
    p.Fill(P::RoundRect(14, 6, 114, 76, 16), Outline);
    // The gold lightens with height: over the 60 units from y = 11 to 71, green goes from 0.72 to
    // 0.84 and blue from 0.2 to 0.3.
    p.FillWith(P::RoundRect(19, 11, 109, 71, 12), [](float, float y) {
        return Color{1.0f, 0.72f + 0.12f * (y - 11) / 60, 0.2f + 0.1f * (y - 11) / 60, 1};
    });
    p.Fill(P::RoundRect(26, 56, 102, 64, 4), Color{1, 1, 1, 0.35f});
    p.Fill(P::Circle(64, 44, 10), Outline);
    p.Fill(P::Polygon({{58, 40}, {70, 40}, {74, 20}, {54, 20}}), Outline);
    w.Save(p, "sprites/lock.png");
}

// Flags, 96 x 64 with rounded corners.
using FlagDraw = std::function<void(Painter&, const P::Shape& clip)>;

// Limits a shape to the flag's rounded outline. Anything that reaches the flag's edge needs this,
// or it would paint over the corners; shapes well inside can be filled directly.
P::Shape In(const P::Shape& clip, P::Shape s) { return P::Intersect(clip, std::move(s)); }

// Bands are listed from top to bottom. Weights are relative heights, and an empty list means equal
// bands; otherwise there must be a weight for each band, since both lists are read with the same
// index. Weights {2, 1, 1} add up to 4 and give heights of 32, 16 and 16. The returned function
// owns both lists, so it can run after this call ends.
FlagDraw Horizontal(std::vector<Color> bands, std::vector<float> weights = {}) {
    return [bands = std::move(bands), weights = std::move(weights)](Painter& p, const P::Shape& clip) {
        std::vector<float> wts = weights.empty() ? std::vector<float>(bands.size(), 1.0f) : weights;
        float total = 0;
        for (float v : wts) total += v;
        float top = 64;
        for (size_t i = 0; i < bands.size(); ++i) {
            float h = 64 * wts[i] / total;
            p.Fill(In(clip, P::Rect(0, top - h, 96, top)), bands[i]);
            top -= h;
        }
    };
}

// Equal-width bands listed from left to right; three bands are 32 units wide each.
FlagDraw Vertical(std::vector<Color> bands) {
    return [bands = std::move(bands)](Painter& p, const P::Shape& clip) {
        float wd = 96.0f / static_cast<float>(bands.size());
        for (size_t i = 0; i < bands.size(); ++i)
            p.Fill(In(clip, P::Rect(wd * static_cast<float>(i), 0, wd * static_cast<float>(i + 1), 64)), bands[i]);
    };
}

// The upright bar is centred at x = 28, left of the flag's middle at 48. A plain cross is 12 units
// wide. With an inner colour it widens to 16, so that the 8-unit inner cross keeps a 4-unit rim on
// both sides.
FlagDraw Nordic(Color field, Color cross, std::optional<Color> inner = std::nullopt) {
    return [=](Painter& p, const P::Shape& clip) {
        p.Fill(clip, field);
        float t = inner ? 8 : 6;
        p.Fill(In(clip, P::Rect(28 - t, 0, 28 + t, 64)), cross);
        p.Fill(In(clip, P::Rect(0, 32 - t, 96, 32 + t)), cross);
        if (inner) {
            p.Fill(In(clip, P::Rect(24, 0, 32, 64)), *inner);
            p.Fill(In(clip, P::Rect(0, 28, 96, 36)), *inner);
        }
    };
}

// Maps each code to its drawing function; nothing is painted until WriteFlags calls them. The
// codes also become file names and index keys, so changing one changes both. The lambdas capture
// colours by value because the local constants are gone by the time they run.
std::map<std::string, FlagDraw> Flags() {
    const Color red = Hex(0xD52B1E), white = Hex(0xFFFFFF), blue = Hex(0x0039A6), green = Hex(0x009246),
                black = Hex(0x1A1A1A), orange = Hex(0xFF883E), navy = Hex(0x0A3161);
    std::map<std::string, FlagDraw> f;
    f["de"] = Horizontal({black, Hex(0xDD0000), Hex(0xFFCE00)});
    f["ru"] = Horizontal({white, blue, red});
    f["nl"] = Horizontal({Hex(0xAE1C28), white, Hex(0x21468B)});
    f["at"] = Horizontal({Hex(0xC8102E), white, Hex(0xC8102E)});
    f["hu"] = Horizontal({Hex(0xCE2939), white, Hex(0x477050)});
    f["bg"] = Horizontal({white, Hex(0x00966E), Hex(0xD62612)});
    f["ee"] = Horizontal({Hex(0x0072CE), black, white});
    f["lt"] = Horizontal({Hex(0xFDB913), Hex(0x006A44), Hex(0xC1272D)});
    f["id"] = Horizontal({red, white});
    f["pl"] = Horizontal({white, Hex(0xDC143C)});
    f["ua"] = Horizontal({Hex(0x0057B7), Hex(0xFFD700)});
    f["co"] = Horizontal({Hex(0xFCD116), Hex(0x003893), Hex(0xCE1126)}, {2, 1, 1});
    f["es"] = Horizontal({Hex(0xAA151B), Hex(0xF1BF00), Hex(0xAA151B)}, {1, 2, 1});
    f["fr"] = Vertical({Hex(0x0055A4), white, Hex(0xEF4135)});
    f["it"] = Vertical({green, white, Hex(0xCE2B37)});
    f["be"] = Vertical({black, Hex(0xFDDA24), Hex(0xEF3340)});
    f["ie"] = Vertical({Hex(0x169B62), white, orange});
    f["ro"] = Vertical({Hex(0x002B7F), Hex(0xFCD116), Hex(0xCE1126)});
    f["ng"] = Vertical({Hex(0x008751), white, Hex(0x008751)});
    f["pe"] = Vertical({Hex(0xD91023), white, Hex(0xD91023)});
    f["se"] = Nordic(Hex(0x006AA7), Hex(0xFECC02));
    f["fi"] = Nordic(white, Hex(0x002F6C));
    f["dk"] = Nordic(Hex(0xC8102E), white);
    f["no"] = Nordic(Hex(0xBA0C2F), white, Hex(0x00205B));
    f["is"] = Nordic(Hex(0x02529C), white, Hex(0xDC1E35));
    f["jp"] = [=](Painter& p, const P::Shape& clip) {
        p.Fill(clip, white);
        p.Fill(P::Circle(48, 32, 19), Hex(0xBC002D));
    };
    f["bd"] = [=](Painter& p, const P::Shape& clip) {
        p.Fill(clip, Hex(0x006A4E));
        p.Fill(P::Circle(43, 32, 19), Hex(0xF42A41));
    };
    f["ch"] = [=](Painter& p, const P::Shape& clip) {
        p.Fill(clip, Hex(0xDA291C));
        p.Fill(P::Rect(42, 14, 54, 50), white);
        p.Fill(P::Rect(30, 26, 66, 38), white);
    };
    f["tr"] = [=](Painter& p, const P::Shape& clip) {
        p.Fill(clip, Hex(0xE30A17));
        // The cut-out disc is smaller and shifted 5 units right. On the left the crescent is 8.5
        // units thick, from x = 19 to 27.5; on the right the cut-out reaches 54.5, past the outer
        // disc's edge at 53, so the crescent opens there.
        p.Fill(P::Minus(P::Circle(36, 32, 17), P::Circle(41, 32, 13.5f)), white);
        std::vector<std::pair<float, float>> star;
        for (int i = 0; i < 10; ++i) {
            // Starting at angle 0 turns one tip of the star to the right, away from the crescent,
            // unlike the coin's star, which points up.
            float a = static_cast<float>(i) * Pi / 5;
            float r = i % 2 ? 3.0f : 7.5f;
            star.emplace_back(58 + r * std::cos(a), 32 + r * std::sin(a));
        }
        p.Fill(P::Polygon(star), white);
    };
    f["us"] = [=](Painter& p, const P::Shape& clip) {
        // Stripes run from the top down, each 64/13 or about 4.9 units high. Even numbers are red,
        // so both the first and the last stripe are red.
        for (int i = 0; i < 13; ++i)
            p.Fill(In(clip, P::Rect(0, 64 - (i + 1) * 64.0f / 13, 96, 64 - i * 64.0f / 13)),
                   i % 2 ? white : Hex(0xB22234));
        // Painted over the stripes and exactly seven of them high, so its lower edge falls on a
        // stripe boundary.
        p.Fill(In(clip, P::Rect(0, 64 - 7 * 64.0f / 13, 40, 64)), navy);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) p.Fill(P::Circle(5 + c * 7.5f, 60 - r * 7.5f, 1.8f), white);
    };
    f["br"] = [=](Painter& p, const P::Shape& clip) {
        p.Fill(clip, Hex(0x009C3B));
        p.Fill(P::Polygon({{48, 58}, {88, 32}, {48, 6}, {8, 32}}), Hex(0xFFDF00));
        p.Fill(P::Circle(48, 32, 14), Hex(0x002776));
        // Only the arc of a larger, off-centre ring that crosses the blue disc remains, which
        // gives a curved white band.
        p.Fill(P::Intersect(P::Ring(42, 18, 26, 23), P::Circle(48, 32, 14)), white);
    };
    return f;
}

// Saves every flag and adds its path, relative to the output folder, to index. The name passed to
// Save and the one stored in the index must stay identical.
void WriteFlags(Writer& w, nlohmann::json& index) {
    const auto clip = P::RoundRect(0, 0, 96, 64, 8);
    // A 2-unit rim of translucent black, painted last so that it lies over the artwork and keeps
    // the edge of pale flags visible.
    auto border = [&](Painter& p) { p.Fill(P::Minus(clip, P::RoundRect(2, 2, 94, 62, 6)), Color{0, 0, 0, 0.25f}); };
    // The loop keeps the map returned by Flags alive until it ends, so the references to code and
    // draw stay valid.
    for (auto& [code, draw] : Flags()) {
        Painter p(96, 64);
        draw(p, clip);
        border(p);
        w.Save(p, "flags/" + code + ".png");
        index["flags"][code] = "flags/" + code + ".png";
    }
    {
        // "Rest of the world": a globe.
        Painter p(96, 64);
        p.Fill(clip, Hex(0x7FC8F8));
        p.Fill(P::Circle(48, 32, 24), Hex(0x1E6FD9));
        p.Fill(P::Intersect(P::Circle(48, 32, 24), P::Union(P::Circle(38, 40, 10), P::Circle(58, 22, 9))),
               Hex(0x3CB371));
        p.Fill(P::Ring(48, 32, 24, 22), White);
        p.Fill(P::Intersect(P::Circle(48, 32, 23), P::Rect(47, 0, 49, 64)), Color{1, 1, 1, 0.7f});
        p.Fill(P::Intersect(P::Circle(48, 32, 23), P::Rect(0, 31, 96, 33)), Color{1, 1, 1, 0.7f});
        border(p);
        w.Save(p, "flags/row.png");
        // Stored beside the country codes, so adding a flag with the code "row" to Flags would
        // clash with this image and its entry.
        index["flags"]["row"] = "flags/row.png";
    }
    {
        Painter p(96, 64);
        p.Fill(clip, Hex(0x9AA3B5));
        p.Fill(P::Intersect(clip, P::Polygon({{0, 0}, {20, 0}, {96, 50}, {96, 64}, {76, 64}, {0, 14}})),
               Color{1, 1, 1, 0.6f});
        border(p);
        w.Save(p, "flags/default.png");
        // Kept outside the "flags" object, so it is not mistaken for a code.
        index["default"] = "flags/default.png";
    }
}

// Builds the league table in the order listed, with start written out as playerCount. The
// "leagues" entry does not exist at first; the first push_back turns the new null value into an
// array.
nlohmann::json Leagues() {
    struct L {
        const char* name;
        int start, min, max;
    };
    const L leagues[] = {{"BRONZE", 60, 8, 12},     {"SILVER", 120, 10, 16},  {"GOLD", 200, 12, 20},
                         {"PLATINUM", 320, 15, 25}, {"DIAMOND", 500, 20, 30}, {"MASTER", 750, 25, 40},
                         {"LEGEND", 1000, 30, 50}};
    nlohmann::json out = nlohmann::json::object();
    for (const auto& l : leagues)
        out["leagues"].push_back(
            {{"name", l.name}, {"playerCount", l.start}, {"minProgress", l.min}, {"maxProgress", l.max}});
    return out;
}

// A stream that failed to open stays failed through the write, so the single test afterwards
// reports both a bad path and a write error.
bool WriteJson(const std::string& path, const nlohmann::json& j) {
    std::ofstream out(path);
    out << j.dump(2) << "\n";
    if (!out) std::cerr << "screengen: cannot write " << path << "\n";
    return static_cast<bool>(out);
}

}  // namespace

// Creates the folders before anything is saved into them, then writes the images and both JSON
// files. Returns true only if no save reported a failure. The error_code overloads keep a file
// system error here from being thrown as an exception.
bool WriteScreenContent(const std::string& outDir) {
    std::error_code ec;
    std::filesystem::create_directories(outDir + "/sprites", ec);
    std::filesystem::create_directories(outDir + "/flags", ec);
    Writer w{outDir};
    Shapes(w);
    Coin(w);
    Hand(w);
    Emojis(w);
    Icons(w);
    Lock(w);
    nlohmann::json flags = nlohmann::json::object();
    WriteFlags(w, flags);
    // Read only after the last drawing step, because any of them may clear the flag.
    bool ok = w.ok;
    // The call stands to the left of && so that the file is written even when an earlier step
    // failed; with the operands swapped, short-circuiting would skip it.
    ok = WriteJson(outDir + "/flags.json", flags) && ok;
    ok = WriteJson(outDir + "/leagues.json", Leagues()) && ok;
    return ok;
}

}  // namespace screengen
