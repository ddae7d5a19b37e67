#pragma once

#include <string>
#include <vector>

#include "platform/texture/Texture2D.h"

namespace skingen {

// A filled shape in silhouette coordinates (0..1, origin bottom left).
struct Shape {
    enum Kind { Circle, Rect, Capsule, Triangle } kind;
    float a = 0, b = 0, c = 0, d = 0, e = 0,
          f = 0;  // circle: cx cy r; rect: x0 y0 x1 y1; capsule: ax ay bx by r; triangle: 3 points
};

struct SkinDesign {
    std::string name;
    std::string bodyPart;  // "Head", "LeftHand" ...
    std::vector<std::string> bonusTypes;
    std::string model;
    std::string color;  // "#RRGGBB"
    bool wheel = false;
    std::vector<Shape> shapes;
};

// The whole catalogue, in catalogue order.
std::vector<SkinDesign> Designs();
// Draws a design's silhouette: opaque dark pixels inside any shape, transparent elsewhere.
std::shared_ptr<platform::Texture2D> Draw(const SkinDesign& design, int pixels = 256);
// Writes every PNG under <dir>/silhouettes and <dir>/catalogue.json; false with a message on error.
bool WriteCatalogue(const std::string& dir, std::string* error);

}  // namespace skingen
