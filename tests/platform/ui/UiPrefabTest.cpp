/*
 * Builds a popup from JSON and checks that its fields reach the live canvas, image, button and
 * rectangle, and that a bad value is refused. The UI component types are registered first, so that
 * the type names in the JSON can be resolved. An injected tap then shows that the built button
 * really reacts to input.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/scene/Prefab.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiComponents.h"

using namespace platform;
using namespace uitest;

using UiPrefabTest = UiFixture;

TEST_F(UiPrefabTest, UiComponentsAreBuiltFromPrefabFields) {
    RegisterUiComponents();
    Prefab prefab(nlohmann::json::parse(R"({
        "name": "Popup",
        "components": [{"type": "Canvas", "sortingOrder": 7}],
        "children": [{
            "name": "Ok",
            "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                 "sizeDelta": [300, 100], "anchoredPosition": [0, 50]},
                {"type": "Image", "color": [1, 0, 0, 1], "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.5},
                {"type": "Button"}
            ]
        }]
    })"),
                  "popup.json");
    GameObject& root = prefab.Instantiate();
    EXPECT_EQ(root.GetComponent<Canvas>()->sortingOrder(), 7);
    Transform* ok = root.transform().Find("Ok");
    ASSERT_NE(ok, nullptr);
    auto* img = ok->gameObject().GetComponent<Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->color(), Color::red());
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.5f);
    EXPECT_EQ(img->type(), Image::Type::Filled);
    EXPECT_EQ(img->fillMethod(), Image::FillMethod::Horizontal);
    Rect r = RectTransform::Of(ok->gameObject()).ScreenRect();
    // The anchor sits at half of 1080, x = 540. The centred pivot moves the left edge back by half
    // of 300, to 390, and the bottom edge lies 50 above the screen's.
    EXPECT_NEAR(r.x, 390, 0.01f);
    EXPECT_NEAR(r.y, 50, 0.01f);

    int clicks = 0;
    ok->gameObject().GetComponent<Button>()->onClick.Subscribe([&] { ++clicks; });
    // The button covers x 390 to 690 and y 50 to 150, so this hits its centre.
    Tap({540, 100});
    EXPECT_EQ(clicks, 1);

    Prefab bad(nlohmann::json::parse(R"({"name": "X", "components": [{"type": "Text", "alignment": "Sideways"}]})"),
               "bad.json");
    // Constructing the prefab is outside the check: the unknown alignment has to surface on
    // instantiation.
    EXPECT_THROW(bad.Instantiate(), PrefabError);
}
