/*
 * Teaches ComponentRegistry to build the UI components from prefab fields. Each factory receives
 * the game object and its PrefabFields, finds or adds the component, then passes the fields
 * through its setters with a fallback for absent ones. RectTransform, Canvas and CanvasGroup reuse
 * a component the object already has, while the graphics and Button are added without looking.
 * Unknown names and textures that do not load go to PrefabFields::Fail with the key concerned.
 * RegisterUiComponents has to run before a prefab naming these types is built.
 */
#include "platform/ui/UiComponents.h"

#include <array>

#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {

template <typename T>
T& GetOrAdd(GameObject& go) {
    if (T* t = go.GetComponent<T>()) return *t;
    return go.AddComponent<T>();
}

// An absent or empty name gives nullptr without a failure, so a texture is optional. A name that
// is given but cannot be loaded is reported under the same key, with the loader's message.
std::shared_ptr<Texture2D> LoadTexture(const PrefabFields& f, const char* key) {
    std::string name = f.GetString(key, std::string());
    if (name.empty()) return nullptr;
    std::string error;
    auto tex = Texture2D::LoadPng(Resources::PathFor(name, ".png"), &error);
    if (!tex) f.Fail(key, "cannot load texture '" + name + "': " + error);
    return tex;
}

// Shared by Image, RawImage and Text so that their fallbacks agree: white, and a raycast target.
void ReadGraphic(Graphic& g, const PrefabFields& f) {
    g.SetColor(f.GetColor("color", Color::white()));
    g.SetRaycastTarget(f.GetBool("raycastTarget", true));
}

// The index of the matching name is cast straight to TextAnchor, so the table must keep the order
// of the enum: "MiddleCenter" is entry 4 and becomes the enumerator with value 4. Matching is
// case-sensitive.
TextAnchor ParseAnchor(const PrefabFields& f) {
    static const std::array<const char*, 9> names = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                     "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                     "LowerLeft",  "LowerCenter",  "LowerRight"};
    std::string v = f.GetString("alignment", std::string("UpperLeft"));
    for (size_t i = 0; i < names.size(); ++i)
        if (v == names[i]) return static_cast<TextAnchor>(i);
    // No return follows, so the function depends on Fail not coming back.
    f.Fail("alignment", "unknown alignment '" + v + "'");
}

}  // namespace

void RegisterUiComponents() {
    ComponentRegistry::Register("RectTransform", [](GameObject& go, const PrefabFields& f) {
        auto& rt = GetOrAdd<RectTransform>(go);
        rt.SetAnchors(f.GetVector2("anchorMin", Vector2{0.5f, 0.5f}), f.GetVector2("anchorMax", Vector2{0.5f, 0.5f}));
        rt.SetPivot(f.GetVector2("pivot", Vector2{0.5f, 0.5f}));
        rt.SetSizeDelta(f.GetVector2("sizeDelta", Vector2{100, 100}));
        rt.SetAnchoredPosition(f.GetVector2("anchoredPosition", Vector2{}));
    });
    ComponentRegistry::Register("Canvas", [](GameObject& go, const PrefabFields& f) {
        auto& c = GetOrAdd<Canvas>(go);
        c.SetSortingOrder(f.GetInt("sortingOrder", 0));
        c.SetOverrideSorting(f.GetBool("overrideSorting", false));
        c.SetReferenceResolution(f.GetVector2("referenceResolution", Vector2{1080, 1920}));
        // The fallback is asked of Canvas when the factory runs, not at registration, so it is the
        // default in force when the prefab is built.
        c.SetMatchWidthOrHeight(f.GetFloat("matchWidthOrHeight", Canvas::DefaultMatchWidthOrHeight()));
    });
    ComponentRegistry::Register("CanvasGroup", [](GameObject& go, const PrefabFields& f) {
        auto& g = GetOrAdd<CanvasGroup>(go);
        g.SetAlpha(f.GetFloat("alpha", 1.0f));
        g.SetInteractable(f.GetBool("interactable", true));
        g.SetBlocksRaycasts(f.GetBool("blocksRaycasts", true));
    });
    ComponentRegistry::Register("Image", [](GameObject& go, const PrefabFields& f) {
        auto& img = go.AddComponent<Image>();
        ReadGraphic(img, f);
        // Without a texture SetSprite is not called at all, whereas RawImage below hands nullptr
        // on to SetTexture.
        if (auto tex = LoadTexture(f, "sprite")) img.SetSprite(Sprite::FromTexture(tex, f.GetString("sprite")));
        std::string type = f.GetString("imageType", std::string("Simple"));  // "type" names the component
        if (type != "Simple" && type != "Filled") f.Fail("imageType", "expected Simple or Filled, got '" + type + "'");
        img.SetType(type == "Filled" ? Image::Type::Filled : Image::Type::Simple);
        // Read and checked even when imageType is Simple, so a misspelt method fails there too.
        std::string method = f.GetString("fillMethod", std::string("Radial360"));
        if (method == "Horizontal")
            img.SetFillMethod(Image::FillMethod::Horizontal);
        else if (method == "Vertical")
            img.SetFillMethod(Image::FillMethod::Vertical);
        else if (method == "Radial360")
            img.SetFillMethod(Image::FillMethod::Radial360);
        else
            f.Fail("fillMethod", "unknown fill method '" + method + "'");
        img.SetFillOrigin(f.GetInt("fillOrigin", 0));
        img.SetFillAmount(f.GetFloat("fillAmount", 1.0f));
        img.SetFillClockwise(f.GetBool("fillClockwise", true));
        img.SetPreserveAspect(f.GetBool("preserveAspect", false));
    });
    ComponentRegistry::Register("RawImage", [](GameObject& go, const PrefabFields& f) {
        auto& img = go.AddComponent<RawImage>();
        ReadGraphic(img, f);
        img.SetTexture(LoadTexture(f, "texture"));
    });
    ComponentRegistry::Register("Text", [](GameObject& go, const PrefabFields& f) {
        auto& t = go.AddComponent<Text>();
        ReadGraphic(t, f);
        t.SetText(f.GetString("text", std::string()));
        t.SetFontSize(f.GetInt("fontSize", 32));
        t.SetAlignment(ParseAnchor(f));
        t.SetBold(f.GetBool("bold", false));
        t.SetWrapping(f.GetBool("wrap", true));
        t.SetSupportRichText(f.GetBool("richText", true));
        t.SetLineSpacing(f.GetFloat("lineSpacing", 1.0f));
        // The limits are read just when best fit is on; otherwise bestFitMin and bestFitMax in the
        // prefab have no effect and Text keeps its own values.
        if (f.GetBool("bestFit", false)) t.SetBestFit(true, f.GetInt("bestFitMin", 10), f.GetInt("bestFitMax", 40));
    });
    ComponentRegistry::Register("Button", [](GameObject& go, const PrefabFields& f) {
        auto& b = go.AddComponent<Button>();
        b.SetInteractable(f.GetBool("interactable", true));
    });
}

}  // namespace platform
