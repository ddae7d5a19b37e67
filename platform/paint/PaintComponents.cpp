/*
 * Makes the paint components creatable from prefab data: each registered callback receives the
 * target object and its fields, adds the component and fills it in, falling back to a default for
 * a field left out.
 */
#include "platform/paint/PaintableTexture.h"
#include "platform/paint/ScreenPainter.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

namespace platform {

void RegisterPaintComponents() {
    ComponentRegistry::Register("PaintableTexture", [](GameObject& go, const PrefabFields& f) {
        const int width = f.GetInt("width", 256), height = f.GetInt("height", 256);
        if (width <= 0 || height <= 0) f.Fail("width", "must be positive");
        go.AddComponent<PaintableTexture>(width, height, Color32::From(f.GetColor("color", Color(1, 1, 1, 0))));
    });
    ComponentRegistry::Register("ScreenPainter", [](GameObject& go, const PrefabFields& f) {
        auto& painter = go.AddComponent<ScreenPainter>();
        painter.brush.radius = f.GetFloat("radius", painter.brush.radius);
        painter.brush.color = Color32::From(f.GetColor("color", painter.brush.color.ToColor()));
        painter.maxDistance = f.GetFloat("maxDistance", painter.maxDistance);
        // Absent, the painter's own default mask stays; present, the listed layers replace it as a
        // whole.
        if (f.Has("layers")) {
            LayerMask mask;
            for (const std::string& name : f.GetStrings("layers")) {
                const int layer = Layers::NameToLayer(name);
                if (layer < 0) f.Fail("layers", "unknown layer \"" + name + "\"");
                // Layer index 3 sets bit 3, value 8; OR joins the names.
                mask = mask | LayerMask(1u << layer);
            }
            painter.hitLayers = mask;
        }
    });
}

}  // namespace platform
