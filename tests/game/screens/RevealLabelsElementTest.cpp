/*
 * Checks the text of the reveal labels and how they appear and vanish. The element watches a
 * runner and, when the runner reports a revealed body part, fills and shows the label stored for
 * that part. The second test builds a small scene by hand and raises the reveal event itself, so
 * no painting is involved.
 */
#include <gtest/gtest.h>

#include "game/painting/PaintedTextureBehaviour.h"
#include "game/screens/RevealLabelsElement.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace Game::Scripts::UI {
namespace {

using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::MiniGameType;
using CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour;

// Names follow the order of the list with a space between them. A section listed twice is named
// once, so two Run entries give "+RUN", and an empty list gives an empty text.
TEST(RevealLabelsElement, LabelNamesEverySectionOncePerPart) {
    const std::pair<std::vector<MiniGameType>, std::string> cases[] = {
        {{MiniGameType::Swim}, "+SWIM"},
        {{MiniGameType::Climb}, "+CLIMB"},
        {{MiniGameType::Run, MiniGameType::Run}, "+RUN"},
        {{MiniGameType::Hit}, "+HIT"},
        {{MiniGameType::Lift}, "+LIFT"},
        {{MiniGameType::Swim, MiniGameType::Hit}, "+SWIM +HIT"},
        {{}, ""},
    };
    for (const auto& [types, text] : cases) EXPECT_EQ(RevealLabelsElement::LabelText(types), text);
}

// A revealed skin part pops its label in with the part's first section icon; a part that
// matched nothing shows no label.
TEST(RevealLabelsElement, RevealOfASkinPartShowsItsLabelAndADefaultPartNone) {
    platform::Engine engine;
    auto& root = platform::GameObject::Create("Labels");
    // The root stays off until the icon and the labels are in place, so that activation finds them
    // filled in.
    root.SetActive(false);
    auto& element = root.AddComponent<RevealLabelsElement>();
    auto swim = std::make_shared<platform::Sprite>();
    element._icons[MiniGameType::Swim] = swim;
    for (BodyPartType part : {BodyPartType::Head, BodyPartType::LeftLeg}) {
        auto& label = platform::GameObject::Create("Label", &root.transform());
        auto& back = platform::GameObject::Create("Back", &label.transform());
        // The order is root, icon, text. The icon hangs under the backing object, the text
        // directly under the label.
        element._labels[part] = {
            &platform::RectTransform::Of(label),
            &platform::GameObject::Create("Icon", &back.transform()).AddComponent<platform::Image>(),
            &platform::GameObject::Create("Text", &label.transform()).AddComponent<platform::Text>()};
    }
    root.SetActive(true);
    auto& runner = platform::GameObject::Create("Player").AddComponent<PaintedTextureBehaviour>();
    element.Watch(runner);
    RevealLabel& head = element._labels[BodyPartType::Head];
    // Labels start hidden and wait for a reveal of their own part.
    EXPECT_FALSE(head.Root->gameObject().ActiveSelf());

    auto diver = std::make_shared<::Game::Scripts::Data::SkinPartData>();
    diver->PartType = BodyPartType::Head;
    // Swim comes first, so its icon is the one expected although the text names both sections.
    diver->BonusTypes = {MiniGameType::Swim, MiniGameType::Hit};
    runner.Revealed.Raise(BodyPartType::Head, diver, {0, 1.7f, 0});
    // Null data stands for a part that matched no skin. This part does have a label, so staying
    // hidden is the element's decision and not the result of a missing entry.
    runner.Revealed.Raise(BodyPartType::LeftLeg, nullptr, {0, 0.4f, 0});
    EXPECT_TRUE(head.Root->gameObject().ActiveSelf());
    EXPECT_EQ(head.Text->text(), "+SWIM +HIT");
    EXPECT_EQ(head.Icon->sprite(), swim);
    EXPECT_FALSE(element._labels[BodyPartType::LeftLeg].Root->gameObject().ActiveSelf());

    element.HideAll();
    EXPECT_FALSE(head.Root->gameObject().ActiveSelf());
}

}  // namespace
}  // namespace Game::Scripts::UI
