/*
 * Holds the skin parts as small lists of geometric shapes and turns them into silhouette pictures
 * and a JSON catalogue. Designs builds the list, with hands and legs drawn once for the left side
 * and mirrored; Draw tests each pixel centre against a design's shapes; WriteCatalogue saves one
 * PNG for each design and then the JSON that refers to them. All shapes use 0..1 coordinates, so
 * the picture size can change without touching a design. A design's name becomes its file name and
 * therefore has to be unique.
 */
#include "tools/skingen/SkinDesigns.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace skingen {

namespace {

// The one-letter builders fill a, b, c and so on by position, so their argument order has to match
// the order Inside and Mirror read; fields a kind does not use stay 0.
Shape C(float cx, float cy, float r) { return {Shape::Circle, cx, cy, r}; }
Shape R(float x0, float y0, float x1, float y1) { return {Shape::Rect, x0, y0, x1, y1}; }
Shape K(float ax, float ay, float bx, float by, float r) { return {Shape::Capsule, ax, ay, bx, by, r}; }
Shape T(float ax, float ay, float bx, float by, float cx, float cy) {
    return {Shape::Triangle, ax, ay, bx, by, cx, cy};
}

// Mirrors a design drawn for the left side onto the right.
std::vector<Shape> Mirror(std::vector<Shape> shapes) {
    for (Shape& s : shapes) {
        switch (s.kind) {
            case Shape::Circle:
                s.a = 1 - s.a;
                break;
            case Shape::Rect:
                // The two x edges swap roles so that a stays the smaller one, which Inside relies
                // on. The pair is computed in full before either field is written: edges 0.36 and
                // 0.66 become 0.34 and 0.64.
                std::tie(s.a, s.c) = std::make_pair(1 - s.c, 1 - s.a);
                break;
            case Shape::Capsule:
                // Only x values flip; the heights and the radius in e stay as they are. A claw
                // from x 0.38 to 0.3 becomes one from 0.62 to 0.7.
                s.a = 1 - s.a, s.c = 1 - s.c;
                break;
            case Shape::Triangle:
                s.a = 1 - s.a, s.c = 1 - s.c, s.e = 1 - s.e;
                break;
        }
    }
    return shapes;
}

bool Inside(const Shape& s, float x, float y) {
    switch (s.kind) {
        case Shape::Circle:
            return (x - s.a) * (x - s.a) + (y - s.b) * (y - s.b) <= s.c * s.c;
        case Shape::Rect:
            return x >= s.a && x <= s.c && y >= s.b && y <= s.d;
        case Shape::Capsule: {
            const float dx = s.c - s.a, dy = s.d - s.b, len2 = dx * dx + dy * dy;
            // Projects the point onto the segment; clamping t afterwards gives the round ends. A
            // segment of length zero uses its start point and acts as a circle.
            float t = len2 > 0 ? ((x - s.a) * dx + (y - s.b) * dy) / len2 : 0;
            t = std::clamp(t, 0.0f, 1.0f);
            const float px = s.a + dx * t - x, py = s.b + dy * t - y;
            return px * px + py * py <= s.e * s.e;
        }
        case Shape::Triangle: {
            auto side = [](float ax, float ay, float bx, float by, float px, float py) {
                return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
            };
            const float d1 = side(s.a, s.b, s.c, s.d, x, y), d2 = side(s.c, s.d, s.e, s.f, x, y),
                        d3 = side(s.e, s.f, s.a, s.b, x, y);
            // A point is outside when it lies left of one edge and right of another, so corners
            // may be listed in either direction and points on an edge count as inside. For corners
            // (0.2, 0.1), (0.8, 0.1), (0.5, 0.6) the point (0.5, 0.3) gives 0.12, 0.09 and 0.09:
            // no mix of signs, so inside.
            const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
            return !(neg && pos);
        }
    }
    return false;
}

// Adds the left design and its mirror image as two separate entries that share bonus, model,
// colour and wheel flag. The side is put in front of both the design name and the body part, so
// "Paddle" on "Hand" becomes "LeftPaddle" on "LeftHand" and "RightPaddle" on "RightHand".
void AddPair(std::vector<SkinDesign>& out, const std::string& base, const std::string& hand,
             const std::vector<std::string>& bonus, const std::string& model, const std::string& color,
             const std::vector<Shape>& leftShapes, bool wheel = false) {
    out.push_back({"Left" + base, "Left" + hand, bonus, model, color, wheel, leftShapes});
    out.push_back({"Right" + base, "Right" + hand, bonus, model, color, wheel, Mirror(leftShapes)});
}

}  // namespace

// The order of the calls is the order of the entries in the JSON, left before right within a pair.
// Each call builds a fresh list that belongs to the caller.
std::vector<SkinDesign> Designs() {
    std::vector<SkinDesign> d;
    // Head.
    d.push_back({"SwimGoggles",
                 "Head",
                 {"Swim"},
                 "goggles",
                 "#2BB3E8",
                 false,
                 {C(0.32f, 0.55f, 0.17f), C(0.68f, 0.55f, 0.17f), R(0.1f, 0.5f, 0.9f, 0.6f)}});
    d.push_back({"ClimbCap",
                 "Head",
                 {"Climb"},
                 "climbcap",
                 "#7A5230",
                 false,
                 {R(0.18f, 0.3f, 0.82f, 0.5f), T(0.25f, 0.5f, 0.35f, 0.5f, 0.3f, 0.8f),
                  T(0.45f, 0.5f, 0.55f, 0.5f, 0.5f, 0.85f), T(0.65f, 0.5f, 0.75f, 0.5f, 0.7f, 0.8f)}});
    d.push_back({"BoxingHelmet",
                 "Head",
                 {"Hit"},
                 "helmet",
                 "#D9342B",
                 false,
                 {C(0.5f, 0.52f, 0.3f), R(0.3f, 0.18f, 0.7f, 0.3f)}});
    d.push_back({"PropellerCap",
                 "Head",
                 {"Lift"},
                 "propeller",
                 "#F2C12E",
                 false,
                 {C(0.5f, 0.3f, 0.2f), R(0.47f, 0.45f, 0.53f, 0.7f), K(0.15f, 0.72f, 0.85f, 0.72f, 0.06f)}});
    // Hands, drawn for the left one and mirrored.
    AddPair(d, "Paddle", "Hand", {"Swim"}, "paddle", "#1E88C8",
            {K(0.5f, 0.2f, 0.5f, 0.45f, 0.06f), C(0.5f, 0.62f, 0.22f)});
    AddPair(d, "Claw", "Hand", {"Climb"}, "claw", "#6B6F7A",
            {C(0.5f, 0.32f, 0.16f), K(0.38f, 0.42f, 0.3f, 0.82f, 0.05f), K(0.5f, 0.45f, 0.5f, 0.86f, 0.05f),
             K(0.62f, 0.42f, 0.7f, 0.82f, 0.05f)});
    AddPair(d, "Glove", "Hand", {"Hit"}, "glove", "#C62828", {C(0.52f, 0.58f, 0.25f), R(0.36f, 0.12f, 0.66f, 0.36f)});
    AddPair(d, "Hook", "Hand", {"Lift"}, "hook", "#8D99AE",
            {K(0.5f, 0.12f, 0.5f, 0.6f, 0.06f), K(0.5f, 0.6f, 0.68f, 0.82f, 0.06f), K(0.68f, 0.82f, 0.8f, 0.62f, 0.06f),
             R(0.38f, 0.1f, 0.62f, 0.28f)});
    // Legs.
    AddPair(d, "Flipper", "Leg", {"Swim"}, "flipper", "#00A37A",
            {R(0.38f, 0.55f, 0.62f, 0.85f), T(0.3f, 0.58f, 0.7f, 0.58f, 0.5f, 0.58f),
             T(0.2f, 0.1f, 0.8f, 0.1f, 0.5f, 0.6f)});
    AddPair(d, "SpikeBoot", "Leg", {"Climb"}, "spikeboot", "#5D4037",
            {R(0.35f, 0.3f, 0.6f, 0.85f), R(0.35f, 0.18f, 0.8f, 0.34f), T(0.38f, 0.18f, 0.46f, 0.18f, 0.42f, 0.06f),
             T(0.56f, 0.18f, 0.64f, 0.18f, 0.6f, 0.06f), T(0.72f, 0.18f, 0.8f, 0.18f, 0.76f, 0.06f)});
    AddPair(d, "KickBoot", "Leg", {"Hit"}, "kickboot", "#E65100",
            {R(0.32f, 0.35f, 0.62f, 0.85f), K(0.32f, 0.25f, 0.78f, 0.25f, 0.12f)});
    AddPair(d, "Spring", "Leg", {"Lift"}, "spring", "#9E9E9E",
            {K(0.3f, 0.15f, 0.7f, 0.3f, 0.06f), K(0.7f, 0.3f, 0.3f, 0.45f, 0.06f), K(0.3f, 0.45f, 0.7f, 0.6f, 0.06f),
             K(0.7f, 0.6f, 0.3f, 0.75f, 0.06f), R(0.25f, 0.75f, 0.75f, 0.86f)});
    // The bonus type is listed twice on purpose of the data: both entries go into the JSON
    // unchanged. This pair is the one that sets the wheel flag.
    AddPair(d, "Wheel", "Leg", {"Run", "Run"}, "wheel", "#263238", {C(0.5f, 0.4f, 0.27f), R(0.42f, 0.6f, 0.58f, 0.88f)},
            true);
    // A head part that helps on two sections.
    d.push_back({"DiverHelmet",
                 "Head",
                 {"Swim", "Hit"},
                 "helmet",
                 "#F0A030",
                 false,
                 {C(0.5f, 0.5f, 0.28f), R(0.25f, 0.18f, 0.75f, 0.3f)}});
    return d;
}

std::shared_ptr<platform::Texture2D> Draw(const SkinDesign& design, int pixels) {
    auto t = std::make_shared<platform::Texture2D>(pixels, pixels);
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            // Tests the pixel's centre: with 256 pixels, column 0 is u = 0.5 / 256 and column 255
            // is 255.5 / 256, so the samples stay strictly within 0..1.
            const float u = (x + 0.5f) / pixels, v = (y + 0.5f) / pixels;
            for (const Shape& s : design.shapes)
                if (Inside(s, u, v)) {
                    t->SetPixel32(x, y, {60, 66, 90, 255});
                    // One hit is enough, since overlapping shapes share one opaque colour; there
                    // is no smoothing at the edges.
                    break;
                }
        }
    return t;
}

bool WriteCatalogue(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(dir) / "silhouettes", ec);
    if (ec) {
        // The error pointer may be null; the caller then gets only the false result.
        if (error) *error = "cannot create " + dir + "/silhouettes: " + ec.message();
        return false;
    }
    nlohmann::ordered_json parts = nlohmann::ordered_json::array();
    for (const SkinDesign& design : Designs()) {
        const std::string rel = "silhouettes/" + design.name + ".png";
        // The pictures are written before the JSON, so a failure here returns without touching
        // catalogue.json. Pictures saved earlier in the loop stay on disk.
        if (!Draw(design)->SavePng((fs::path(dir) / rel).string())) {
            if (error) *error = "cannot write " + rel;
            return false;
        }
        // The ordered JSON type keeps keys as inserted, which gives the file the same layout on
        // every run.
        nlohmann::ordered_json p;
        p["name"] = design.name;
        p["bodyPart"] = design.bodyPart;
        p["bonusTypes"] = design.bonusTypes;
        // Stored relative to the catalogue's own folder, so the folder can be moved as a whole.
        p["silhouette"] = rel;
        p["model"] = design.model;
        p["color"] = design.color;
        p["wheel"] = design.wheel;
        parts.push_back(p);
    }
    nlohmann::ordered_json root;
    root["parts"] = parts;
    std::ofstream out(fs::path(dir) / "catalogue.json");
    out << root.dump(2) << "\n";
    // A stream that failed to open ignores the write and keeps its failed state, so this test
    // covers the opening as well.
    if (!out) {
        if (error) *error = "cannot write " + dir + "/catalogue.json";
        return false;
    }
    return true;
}

}  // namespace skingen
