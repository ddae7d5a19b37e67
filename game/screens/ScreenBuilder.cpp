/*
 * Creates the HUD, the game-over panel and the tutorial overlay in code and wires the references
 * their components expect as scene data. Small helpers make one placed object, image, text, button
 * or bar apiece, and the panel builders compose them. Panels and tutorials are built under an
 * inactive root, so components find their fields filled when they are created. Build then switches
 * both panels on and off once, registers them with the panel manager and returns the parts in a
 * Screens value. A sprite or data file that fails to load ends the whole build with its failure.
 */
#include "game/screens/ScreenBuilder.h"

#include "platform/scene/GameObject.h"

#include <string>
#include <vector>

#include "game/core/MiniGameType.h"
#include "game/loop/GameContentTypes.h"
#include "game/screens/CountryFlagsContainer.h"
#include "game/screens/CurrencyElement.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/LeaderboardCompetitorElement.h"
#include "game/screens/LeaderboardCompetitorsFrame.h"
#include "game/screens/LeaderboardDatabase.h"
#include "game/screens/LeaderboardLeagueIndicatorElement.h"
#include "game/screens/LeaderboardTableElement.h"
#include "game/screens/LevelInfoMapElement.h"
#include "game/screens/MovingCoinAnimator.h"
#include "game/screens/PaintingElement.h"
#include "game/screens/ProgressBarElement.h"
#include "game/screens/RacePositionElement.h"
#include "game/screens/RevealLabelsElement.h"
#include "game/screens/RunnerElement.h"
#include "game/screens/ScreenAssets.h"
#include "game/screens/TutorialController.h"
#include "game/screens/TutorialHints.h"
#include "kit/navigation/PanelManager.h"
#include "platform/scene/Layers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

using platform::Color;
using platform::GameObject;
using platform::Ref;
using platform::Vector2;
using namespace Game::Scripts::UI;
using namespace Game::ZephyrTemplates::UI;
using namespace CpiTemplate::ZephyrFakeLeaderboard;
using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::MiniGameType;

// Anchors are fractions of the parent with y growing upward, so offsets from Top are negative to
// move down and offsets from Bottom positive to move up.
constexpr Vector2 Centre{0.5f, 0.5f};
constexpr Vector2 Top{0.5f, 1.0f};
constexpr Vector2 Bottom{0.5f, 0.0f};

// Builds below run inside Catching: a sprite that cannot be read ends the build with its failure.
std::shared_ptr<platform::Sprite> S(const std::string& name) { return ScreenAssets::Sprite(name).ValueOrFailure(); }

// f scales the colour channels: 0.6 takes a channel of 0.5 to 0.3. Alpha is kept, so a translucent
// colour stays as translucent as before.
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A UI object placed by its anchor (one point of the parent) and pivot-centred.
GameObject& Ui(const std::string& name, platform::Transform& parent, Vector2 anchor = Centre, Vector2 pos = {},
               Vector2 size = {100, 100}) {
    GameObject& go = GameObject::Create(name, &parent);
    go.SetLayer(platform::Layers::NameToLayer("UI"));
    auto& rt = platform::RectTransform::Of(go);
    // With both anchors on the same point the size delta is the object's full size, and a larger
    // parent moves the object without stretching it.
    rt.SetAnchors(anchor, anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return go;
}

// A layer as large as its parent. Children anchored in it sit as they would in the parent, and
// switching the layer off hides the whole group.
GameObject& Stretched(const std::string& name, platform::Transform& parent) {
    GameObject& go = GameObject::Create(name, &parent);
    go.SetLayer(platform::Layers::NameToLayer("UI"));
    platform::RectTransform::Of(go).Stretch();
    return go;
}

platform::Image& Img(GameObject& go, std::shared_ptr<platform::Sprite> sprite, Color color, bool raycast = false) {
    auto& image = go.AddComponent<platform::Image>();
    image.SetSprite(std::move(sprite));
    image.SetColor(color);
    // Off unless asked for, so pills, icons and other decoration do not take touches from what
    // lies under them. The button faces and the game-over backdrop ask for it.
    image.SetRaycastTarget(raycast);
    return image;
}

platform::Image& ImgObject(const std::string& name, platform::Transform& parent, const std::string& sprite, Color color,
                           Vector2 pos, Vector2 size, Vector2 anchor = Centre) {
    // An empty name means an image without a sprite, as used for the settings sign's bars and the
    // country flags. S("") would look for a file called ".png" and end the build.
    return Img(Ui(name, parent, anchor, pos, size), sprite.empty() ? nullptr : S(sprite), color);
}

platform::Text& Txt(const std::string& name, platform::Transform& parent, const std::string& text, int size,
                    Color color, Vector2 pos, Vector2 box, bool bold = true,
                    platform::TextAnchor align = platform::TextAnchor::MiddleCenter, Vector2 anchor = Centre) {
    GameObject& go = Ui(name, parent, anchor, pos, box);
    auto& label = go.AddComponent<platform::Text>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetColor(color);
    label.SetBold(bold);
    label.SetAlignment(align);
    // A long number or name stays on its line rather than breaking at the edge of the box; the
    // line break written into the level message still counts.
    label.SetWrapping(false);
    label.SetRaycastTarget(false);
    return label;
}

// A button that looks pressable: a drop shadow, a tinted face with a darker lip, and a label.
platform::Button& Btn(const std::string& name, platform::Transform& parent, Vector2 anchor, Vector2 pos, Vector2 size,
                      Color face, const std::string& label, int fontSize, Color labelColor) {
    GameObject& root = Ui(name, parent, anchor, pos, size);
    // Made before the face so that it lies beneath it; the offset of -10 lets it show along the
    // lower edge.
    ImgObject("Shadow", root.transform(), "button", Color{0, 0, 0, 0.3f}, {0, -10}, size);
    auto& image = Img(Ui("Face", root.transform(), Centre, {0, 0}, size), S("button"), face, true);
    auto& button = root.AddComponent<platform::Button>();
    // The Button sits on the root while the face is its graphic and the one part that takes
    // touches. Callers reach the face through targetGraphic() and hang icons on it, so these move
    // with the face as the label does.
    button.SetTargetGraphic(&image);
    // Buttons that show an icon or their own texts pass an empty label and get no text object
    // here.
    if (!label.empty()) Txt("Label", image.transform(), label, fontSize, labelColor, {0, 6}, size);
    return button;
}

// A horizontal bar: a dark track and a fill image (0..1) inset in it.
ProgressBarElement& Bar(const std::string& name, platform::Transform& parent, Vector2 anchor, Vector2 pos, Vector2 size,
                        Color fill, const ScreensPalette& palette, bool hideAfterAwake) {
    GameObject& holder = Ui(name + "Holder", parent, anchor, pos, size);
    // The ProgressBarElement goes on this inner object, and that is what it switches on and off.
    // Extras parented to the bar, such as the ink drop or the finish flag, therefore vanish with
    // it, while the holder keeps the place.
    GameObject& barObject = Stretched(name, holder.transform());
    Img(barObject, S("pill"), palette.panel);
    GameObject& fillObject = Stretched("Fill", barObject.transform());
    auto& fillRect = platform::RectTransform::Of(fillObject);
    // An inset of 8 on each side: the 800 by 52 race bar gets a fill of 784 by 36. The race
    // markers' track width relies on that 784.
    fillRect.SetOffsetMin({8, 8});
    fillRect.SetOffsetMax({-8, -8});
    auto& fillImage = Img(fillObject, S("pill"), fill);
    // The fill amount cuts the image from the left instead of resizing it, so ProgressBarElement
    // can drive the bar through that one number.
    fillImage.SetType(platform::Image::Type::Filled);
    fillImage.SetFillMethod(platform::Image::FillMethod::Horizontal);
    fillImage.SetFillOrigin(platform::Image::Left);
    fillImage.SetFillAmount(0);
    auto& bar = barObject.AddComponent<ProgressBarElement>();
    bar._fillImage = &fillImage;
    bar._hideAfterAwake = hideAfterAwake;
    return bar;
}

CurrencyElement& CoinCounter(platform::Transform& parent, Vector2 anchor, Vector2 pos, const ScreensPalette& palette,
                             GameObject** coinIcon) {
    GameObject& root = Ui("CurrencyElement", parent, anchor, pos, {320, 104});
    // A child of its own, so the container can be moved while the root and the two spots beside it
    // stay where they are.
    GameObject& container = Ui("CoinContainer", root.transform(), Centre, {0, 0}, {320, 104});
    Img(container, S("pill"), palette.panel);
    auto& icon = ImgObject("Coin", container.transform(), "coin", Color::white(), {-110, 0}, {96, 96});
    auto& amount = Txt("Amount", container.transform(), "0", 56, palette.accent, {36, 2}, {210, 90}, true,
                       platform::TextAnchor::MiddleCenter);
    auto& element = root.AddComponent<CurrencyElement>();
    element._currencyText = &amount;
    element._coinContainer = &container;
    // The spots lie 300 to either side of the counter. Both callers anchor at the right edge with
    // x = -200, which puts the left spot at -500 and the right one at +100, beyond that edge.
    element._tweenLeftParent = &Ui("LeftSpot", parent, anchor, {pos.x - 300, pos.y}, {10, 10});
    element._tweenRightParent = &Ui("RightSpot", parent, anchor, {pos.x + 300, pos.y}, {10, 10});
    // Optional: the HUD passes nullptr, while the game-over panel needs the icon as the target of
    // its flying coins.
    if (coinIcon) *coinIcon = &icon.gameObject();
    return element;
}

// Carries the HUD's components from BuildInGamePanel to Build, which copies them into Screens.
// They are plain pointers to components living in the scene, so copying the struct copies no
// component.
struct HudParts {
    InGamePanel* panel = nullptr;
    PaintingElement* painting = nullptr;
    RunnerElement* runner = nullptr;
    CurrencyElement* coins = nullptr;
    RevealLabelsElement* reveal = nullptr;
};

// Purchase card: icon, title, "Level N" and a price with a coin.
platform::Button& PurchaseCard(const std::string& name, platform::Transform& parent, Vector2 pos,
                               const std::string& icon, const std::string& title, const ScreensPalette& palette,
                               platform::Text** levelText, platform::Text** priceText) {
    // The label is left empty because the card lays out its own texts on the face. levelText and
    // priceText are written without a check, so both must point to real variables.
    auto& button = Btn(name, parent, Bottom, pos, {300, 320}, palette.primary, "", 40, palette.text);
    platform::Transform& face = button.targetGraphic()->transform();
    ImgObject("Icon", face, icon, Color::white(), {0, 78}, {110, 110});
    Txt("Title", face, title, 44, palette.text, {0, -8}, {280, 56});
    *levelText = &Txt("Level", face, "Level 1", 34, Color{1, 1, 1, 0.85f}, {0, -56}, {280, 44}, false);
    GameObject& price = Ui("Price", face, Centre, {0, -118}, {240, 64});
    Img(price, S("pill"), Darker(palette.primary, 0.6f));
    ImgObject("Coin", price.transform(), "coin", Color::white(), {-78, 0}, {52, 52});
    *priceText = &Txt("Amount", price.transform(), "125", 40, palette.accent, {22, 2}, {160, 56});
    return button;
}

HudParts BuildInGamePanel(platform::Transform& canvas, const ScreensTuning& tuning, int countdownStart) {
    const ScreensPalette& p = tuning.palette;
    GameObject& root = Stretched(Game::Scripts::GameContentTypes::InGamePanel, canvas);
    // Built inactive: components see their scene data when they are created.
    root.SetActive(false);
    auto& panel = root.AddComponent<InGamePanel>();
    // The same key names the root object and is the one under which Build registers the panel in
    // Definitions().
    panel.ContentType = Game::Scripts::GameContentTypes::InGamePanel;

    // Top bar: the level and the coins.
    GameObject& levelPill = Ui("LevelPill", root.transform(), Top, {-40, -110}, {330, 110});
    Img(levelPill, S("pill"), p.panel);
    panel._levelText = &Txt("LevelText", levelPill.transform(), "LEVEL 1", 56, p.text, {0, 2}, {310, 100});
    HudParts parts;
    parts.coins = &CoinCounter(root.transform(), {1, 1}, {-200, -110}, p, nullptr);

    // The painting controls.
    GameObject& paintingObject = Stretched("PaintingElement", root.transform());
    auto& painting = paintingObject.AddComponent<PaintingElement>();
    ProgressBarElement& ink = Bar("InkBar", paintingObject.transform(), Top, {40, -250}, {680, 64}, p.primary, p, true);
    // The bar reaches 340 to the left of its centre and the drop spans -414 to -330, so the drop
    // overlaps the bar's end by 10. As a child of the bar it hides with it.
    ImgObject("InkDrop", ink.transform(), "ink", p.primary, {-372, 0}, {84, 84});
    // The painting controls and the panel share this one bar. A tween started through either is
    // killed by the next fill through the other.
    painting._paintingProgressBarElement = &ink;
    panel._paintingProgressBarElement = &ink;

    GameObject& mapObject = Ui("LevelInfoMap", paintingObject.transform(), Top, {0, -372}, {760, 120});
    auto& map = mapObject.AddComponent<LevelInfoMapElement>();
    map._iconSpacing = 136;
    // Read twice: for the map's slots just below and for the reveal labels' icons near the end, so
    // both show the same picture for a mini-game.
    const std::pair<MiniGameType, const char*> icons[] = {{MiniGameType::Swim, "icon_swim"},
                                                          {MiniGameType::Climb, "icon_climb"},
                                                          {MiniGameType::Run, "icon_run"},
                                                          {MiniGameType::Hit, "icon_hit"},
                                                          {MiniGameType::Lift, "icon_lift"}};
    for (const auto& [type, sprite] : icons) {
        // The slots are created on top of one another at the centre, and placing them is left to
        // the map element, which gets them by type along with a spacing of 136 for slots 116 wide.
        GameObject& slot =
            Ui(std::string("Icon") + std::string(CpiTemplate::Game::Scripts::Behaviours::MiniGameName(type)),
               mapObject.transform(), Centre, {0, 0}, {116, 116});
        Img(slot, S("circle"), p.panel);
        ImgObject("Glyph", slot.transform(), sprite, p.accent, {0, 0}, {78, 78});
        map._miniGameElementDictionary[type] = &slot;
    }
    painting._levelInfoMapElement = &map;

    // PurchaseCard hands its texts back through plain pointers, so they pass through these locals.
    // The element's fields can be filled only after both cards have been built.
    platform::Text* inkLevel = nullptr;
    platform::Text* inkPrice = nullptr;
    platform::Text* incomeLevel = nullptr;
    platform::Text* incomePrice = nullptr;
    painting._upgradeButton =
        &PurchaseCard("UpgradeButton", paintingObject.transform(), {-330, 250}, "ink", "INK", p, &inkLevel, &inkPrice);
    painting._incomeButton = &PurchaseCard("IncomeButton", paintingObject.transform(), {330, 250}, "coin", "INCOME", p,
                                           &incomeLevel, &incomePrice);
    painting._inkUpgradeLevelTxt = inkLevel;
    painting._requiredCoinInkAmountTxt = inkPrice;
    painting._incomeUpgradeLevelTxt = incomeLevel;
    painting._requiredCoinIncomeAmountTxt = incomePrice;
    // A badge on the income card: what the next level adds to every reward.
    platform::Transform& incomeFace = painting._incomeButton->targetGraphic()->transform();
    // Parented to the card's face, so it comes and goes with the card. Its anchor is the face's
    // top right corner: the badge ends 4 short of the right edge and straddles the top one.
    GameObject& badge = Ui("NextBonus", incomeFace, {1, 1}, {-72, 0}, {136, 60});
    Img(badge, S("pill"), p.go);
    painting._incomeNextBonusTxt = &Txt("Amount", badge.transform(), "+100", 38, p.text, {0, 2}, {130, 54});
    // Fits between the cards: their inner edges are at -180 and 180, and this button spans -150 to
    // 150, which leaves 30 on each side. Widening either means moving the cards.
    painting._doneButton =
        &Btn("DoneButton", paintingObject.transform(), Bottom, {0, 250}, {300, 150}, p.go, "DONE", 60, p.text);
    // Run and refresh show once the purchase cards have gone: they take the bottom row, below
    // the board's lowest canvases.
    painting._runButton =
        &Btn("RunButton", paintingObject.transform(), Bottom, {-85, 250}, {540, 170}, p.go, "RUN!", 88, p.text);
    // The run button spans -355 to 185 and this one 215 to 365, a gap of 30. Both reach into the
    // columns of the purchase cards, which is why they start hidden.
    auto& refresh =
        Btn("RefreshButton", paintingObject.transform(), Bottom, {290, 250}, {150, 150}, p.accent, "", 40, p.text);
    ImgObject("Icon", refresh.targetGraphic()->transform(), "icon_refresh", p.textDark, {0, 4}, {96, 96});
    painting._refreshButton = &refresh;
    painting._runButton->gameObject().SetActive(false);
    refresh.gameObject().SetActive(false);
    // Settings in the top left corner, drawn as a pause sign.
    auto& settings =
        Btn("SettingsButton", paintingObject.transform(), {0, 1}, {110, -110}, {120, 120}, p.panel, "", 40, p.text);
    // Two plain bars 20 wide at -17 and 17 leave a gap of 14 between them.
    for (float x : {-17.0f, 17.0f})
        ImgObject("Bar", settings.targetGraphic()->transform(), "", p.text, {x, 4}, {20, 56});
    painting._settingsButton = &settings;

    // The race bar, outside the countdown so each shows on its own.
    ProgressBarElement& race = Bar("RaceBar", root.transform(), Top, {0, -260}, {800, 52}, p.go, p, false);
    ImgObject("Finish", race.transform(), "flag_finish", Color::white(), {430, 0}, {72, 72});
    ImgObject("Start", race.transform(), "circle", p.primary, {-420, 0}, {44, 44});
    // The panel, the runner element and the place element below all work on this one bar object.
    panel._runnerProgressBarElement = &race;
    // The rivals' markers ride on the bar; the player's place sits under its finish end, clear of
    // the level and coin pills above.
    auto& position = race.gameObject().AddComponent<RacePositionElement>();
    // 800 less the fill's inset of 8 at both ends. With the two equal, a rival with the same share
    // as the player has its marker exactly at the end of the player's fill.
    position._trackWidth = 784;
    // Three markers; Show leaves a fourth rival without one but still counts it for the place.
    // They start at x = -392, the track's left end, which is where a share of 0 puts them.
    for (int i = 0; i < 3; ++i) {
        GameObject& marker = Ui("RivalMarker" + std::to_string(i), race.transform(), Centre, {-392, 0}, {40, 40});
        // The ring is a separate child image, so recolouring the marker in a rival's colour leaves
        // the white rim as it is. 48 around 40 makes the rim stand out by 4.
        ImgObject("Ring", marker.transform(), "ring", Color::white(), {0, 0}, {48, 48});
        position._rivalMarkers.emplace_back(&Img(marker, S("circle"), Color::white()));
    }
    // Anchored to the bar's right end: the pill reaches 25 past it, and its top edge is 22 below
    // the bar's lower edge.
    GameObject& place = Ui("PositionPill", race.transform(), {1, 0.5f}, {-70, -96}, {190, 96});
    Img(place, S("pill"), p.panel);
    position._positionText = &Txt("PositionText", place.transform(), "1st", 60, p.accent, {0, 2}, {180, 90});

    // On a layer of its own because RunnerElement deactivates its own object at creation and by
    // phase, which must not take the race bar along.
    GameObject& runnerObject = Stretched("RunnerElement", root.transform());
    auto& runner = runnerObject.AddComponent<RunnerElement>();
    runner._runnerProgressBarElement = &race;
    // Must be at least 1, as RunnerElement completes the countdown phase on the step from 1 to
    // "GO!".
    runner._countdownStartValue = countdownStart;
    auto& shadow = Txt("CountdownShadow", runnerObject.transform(), "", 300, Color{0, 0, 0, 0}, {8, 92}, {900, 400});
    shadow.gameObject().SetActive(false);
    runner._countdownText = &Txt("CountdownText", runnerObject.transform(), "3", 300, p.accent, {0, 100}, {900, 400});

    // What each revealed part earns, shown beside it.
    GameObject& revealObject = Stretched("RevealLabels", root.transform());
    auto& reveal = revealObject.AddComponent<RevealLabelsElement>();
    // Show looks the icon up by the part's first bonus type; a type without an entry here would
    // give a label with no icon.
    for (const auto& [type, sprite] : icons) reveal._icons[type] = S(sprite);
    for (BodyPartType part : CpiTemplate::Game::Scripts::Behaviours::BodyParts) {
        GameObject& label = Ui("Label" + std::string(CpiTemplate::Game::Scripts::Behaviours::BodyPartName(part)),
                               revealObject.transform(), Centre, {0, 0}, {380, 104});
        Img(label, S("pill"), p.panel);
        // The icon must stay a direct child of this circle: Show finds the circle as the icon's
        // parent and moves it to suit the text width.
        GameObject& iconBack = Ui("IconBack", label.transform(), Centre, {-138, 0}, {92, 92});
        Img(iconBack, S("circle"), p.primary);
        // Indexing creates the entry. Show ignores parts that have none, so looping over BodyParts
        // decides which parts can have a label.
        RevealLabel& entry = reveal._labels[part];
        entry.Root = &platform::RectTransform::Of(label);
        // Icon, text and width set here last until the first Show, which writes its own; the
        // pill's height of 104 is kept.
        entry.Icon = &ImgObject("Icon", iconBack.transform(), "icon_run", p.text, {0, 0}, {64, 64});
        entry.Text = &Txt("Text", label.transform(), "+RUN", 48, p.accent, {44, 2}, {270, 90});
    }

    parts.panel = &panel;
    parts.painting = &painting;
    parts.reveal = &reveal;
    parts.runner = &runner;
    return parts;
}

LeaderboardTableElement& BuildLeaderboard(platform::Transform& parent, const ScreensPalette& p) {
    // Laid out in the row window's own units (rows 47 high) and shown at twice that size.
    GameObject& root = Ui("Leaderboard", parent, Centre, {0, 50}, {440, 400});
    // The whole table is scaled: the card of 440 by 400 appears as 880 by 800 and the font size 26
    // as 52. Sizes and positions of its children must be given in the small units.
    root.transform().SetLocalScale({2, 2, 2});
    Img(Ui("Card", root.transform(), Centre, {0, 0}, {440, 400}), S("card"), p.panel);
    auto& table = root.AddComponent<LeaderboardTableElement>();
    // A league file that cannot be loaded ends the build here. The badges below are made from this
    // list, so it has to be loaded first.
    table._leagueData = LoadLeagues(ScreenAssets::Root() + "/leagues.json").ValueOrFailure();
    table._leagueIndicatorText = &Txt("LeagueName", root.transform(), "LEAGUE", 26, p.accent, {0, 168}, {420, 36});

    // n badges make n + 1 gaps across 420 units. With 5 leagues the spacing is 70 and the badges
    // run from -140 to 140; with none the division is still by 1.
    const float badgeSpacing = 420.0f / static_cast<float>(table._leagueData.size() + 1);
    for (size_t i = 0; i < table._leagueData.size(); ++i) {
        float x = -210.0f + badgeSpacing * static_cast<float>(i + 1);
        GameObject& badgeObject = Ui("Badge" + std::to_string(i), root.transform(), Centre, {x, 124}, {48, 48});
        auto& badge = badgeObject.AddComponent<LeaderboardLeagueIndicatorElement>();
        badge._background = &ImgObject("Background", badgeObject.transform(), "circle", p.primary, {0, 0}, {48, 48});
        badge._outerFrame = &ImgObject("Frame", badgeObject.transform(), "ring", p.accent, {0, 0}, {54, 54});
        // The locked and the open cup lie on the same spot, and the badge element holds both so
        // that it can show the one that fits.
        badge._disabledCupImage =
            &ImgObject("CupLocked", badgeObject.transform(), "cup", Color{1, 1, 1, 0.3f}, {0, 0}, {32, 32});
        badge._enabledCupImage = &ImgObject("Cup", badgeObject.transform(), "cup", p.accent, {0, 0}, {32, 32});
        table._leagueIndicatorElements.emplace_back(&badge);
    }

    // Rows scroll through this window and are cut at its edges.
    GameObject& window = Ui("Rows", root.transform(), Centre, {0, -54}, {420, 280});
    window.AddComponent<platform::RectMask>();
    auto& frame = window.AddComponent<LeaderboardCompetitorsFrame>();
    auto& database = window.AddComponent<LeaderboardDatabase>();
    database._countryFlagsContainer =
        CountryFlagsContainer::Load(ScreenAssets::Root() + "/flags.json").ValueOrFailure();
    // The frame reads its competitors from the database next to it, whose flags have been loaded
    // by now.
    frame._database = &database;
    for (int j = 0; j < 5; ++j) {
        // Row 2 is in the middle of the window: j = 0 is two units above it and j = 4 two units
        // below. The list is therefore filled from top to bottom.
        float y = LeaderboardCompetitorsFrame::OneUnitMovementAmount * static_cast<float>(2 - j);
        GameObject& rowObject = Ui("Row" + std::to_string(j), window.transform(), Centre, {0, y}, {400, 47});
        auto& row = rowObject.AddComponent<LeaderboardCompetitorElement>();
        row._selfRectTransform = &platform::RectTransform::Of(rowObject);
        row._background =
            &Img(Ui("Background", rowObject.transform(), Centre, {0, 0}, {400, 47}), S("row"), Color::white());
        // The frame stands out by 4 on every side of the row. At 408 it still fits the window's
        // 420, so the mask does not cut its sides.
        row._outerFrame = &ImgObject("Frame", rowObject.transform(), "frame", Color::white(), {0, 0}, {408, 55});
        // The five rows ask for the same two sprites. After the first row these come from the
        // ScreenAssets cache, so they share one copy.
        row._outerFrameForFirstPosition = S("frame_gold");
        row._outerFrameForNonFirstPosition = S("frame");
        row._playerPositionText = &Txt("Rank", rowObject.transform(), "#1", 22, p.textDark, {-150, 1}, {90, 40}, true,
                                       platform::TextAnchor::MiddleCenter);
        // Made without a sprite; the flag depends on the competitor shown in the row.
        row._countryFlag = &ImgObject("Flag", rowObject.transform(), "", Color::white(), {-82, 0}, {42, 28});
        row._playerNameText = &Txt("Name", rowObject.transform(), "", 22, p.textDark, {70, 1}, {240, 40}, true,
                                   platform::TextAnchor::MiddleLeft);
        frame._competitorElements.emplace_back(&row);
    }
    table._competitorsFrame = &frame;
    return table;
}

GameOverPanel& BuildGameOverPanel(platform::Transform& canvas, const ScreensTuning& tuning, Screens& out) {
    const ScreensPalette& p = tuning.palette;
    GameObject& root = Stretched(Game::Scripts::GameContentTypes::GameOverPanel, canvas);
    root.SetActive(false);
    // The backdrop also keeps touches off the game below.
    Img(root, nullptr, p.dim, true);
    auto& panel = root.AddComponent<GameOverPanel>();
    panel.ContentType = Game::Scripts::GameContentTypes::GameOverPanel;
    panel._adsAvailable = tuning.adsAvailable;
    panel._isLeaderboardActive = tuning.leaderboardActive;
    panel._victoryEmoji = S("emoji_win");
    panel._defeatEmoji = S("emoji_lose");

    // The top area drops in from above the screen.
    GameObject& top = Stretched("TopArea", root.transform());
    auto& topRect = platform::RectTransform::Of(top);
    topRect.SetAnchoredPosition({0, GameOverPanel::TopAreaRestY});
    panel._topArea = &topRect;
    // What follows is parented to this area, down to the reject button and the flying coins, so it
    // moves in one piece. The backdrop is on the root and stays put.
    platform::Transform& area = top.transform();

    GameObject* coinIcon = nullptr;
    // The counter writes coinIcon here, and the coin animator takes it as its target at the end,
    // so the counter has to be built first.
    CurrencyElement& coins = CoinCounter(area, {1, 1}, {-200, -110}, p, &coinIcon);
    panel._currencyElement = &platform::RectTransform::Of(coins.gameObject());
    out.gameOverCoins = &coins;

    auto& message = Txt("LevelCompleteMessage", area, "LEVEL 1\nCOMPLETED!", 92, p.accent, {0, 600}, {1000, 260});
    message.SetLineSpacing(0.95f);
    panel._levelCompleteMessage = &message;

    // Emoji (shown instead of the leaderboard when that is off).
    GameObject& emojiArea = Ui("EmojiArea", area, Centre, {0, 50}, {520, 520});
    GameObject& glow = Ui("Glow", emojiArea.transform(), Centre, {0, 0}, {620, 620});
    Img(glow, S("glow"), Color{1, 0.9f, 0.5f, 0.6f});
    // The glow is an object apart from the emoji, so the panel can animate it without touching the
    // picture.
    panel._emojiBackground = &glow;
    panel._emojiImage = &ImgObject("Emoji", emojiArea.transform(), "emoji_win", Color::white(), {0, 0}, {360, 360});
    panel._emojiArea = &platform::RectTransform::Of(emojiArea);
    emojiArea.SetActive(false);

    LeaderboardTableElement& table = BuildLeaderboard(area, p);
    // Table and emoji area both start hidden whatever leaderboardActive says; the panel received
    // that flag above and holds both.
    table.gameObject().SetActive(false);
    panel._leaderboardTableElement = &table;
    out.leaderboard = &table;

    // Without adverts: the earned amount and the claim button.
    GameObject& noAd = Stretched("NoAdGroup", area);
    GameObject& earned = Ui("EarnedAmountArea", noAd.transform(), Centre, {0, -430}, {560, 140});
    Img(earned, S("pill"), p.panel);
    ImgObject("Coin", earned.transform(), "coin", Color::white(), {-190, 0}, {110, 110});
    panel._uiGroupWithNoAd.EarnedAmountText =
        &Txt("EarnedAmount", earned.transform(), "+0", 84, p.accent, {50, 4}, {380, 120});
    panel._uiGroupWithNoAd.EarnedAmountArea = &platform::RectTransform::Of(earned);
    panel._uiGroupWithNoAd.ClaimButton =
        &Btn("ClaimButton", noAd.transform(), Centre, {0, -650}, {560, 180}, p.go, "CLAIM", 84, p.text);
    panel._uiGroupWithNoAd.GroupMainObject = &noAd;
    // Exactly one of the two groups starts active: this one and the advert group below take
    // opposite values of the same flag.
    noAd.SetActive(!tuning.adsAvailable);

    // With adverts: the multiplier gauge, the multiplied amount, claim and reject.
    GameObject& ad = Stretched("AdGroup", area);
    GameObject& multiplier = Ui("MultiplierArea", ad.transform(), Centre, {0, -330}, {820, 150});
    Img(multiplier, S("pill"), p.panel);
    // The fields share 780 units: with 5 multipliers each gets 156, their centres run from -312 to
    // 312, and drawing them 10 narrower leaves the gaps.
    const float fieldWidth = 780.0f / static_cast<float>(tuning.multipliers.size());
    for (size_t i = 0; i < tuning.multipliers.size(); ++i) {
        float x = -390.0f + fieldWidth * (static_cast<float>(i) + 0.5f);
        GameObject& field =
            Ui("Field" + std::to_string(i), multiplier.transform(), Centre, {x, 0}, {fieldWidth - 10, 110});
        // Odd fields are a shade darker so that neighbours can be told apart.
        Img(field, S("button"), i % 2 ? Darker(p.primary, 0.8f) : p.primary);
        auto& text = Txt("Text", field.transform(), "x1", 48, p.text, {0, 4}, {fieldWidth, 100});
        // Fields are stored from left to right with their multiplier, in the order of the tuning
        // list, so a field's index and its place on the gauge's path agree.
        panel._multiplierFields.emplace_back(&platform::RectTransform::Of(field), &text, tuning.multipliers[i]);
    }
    // Start and end are small marker objects the gauge can be moved between. They lie 10 inside
    // the outer edges of the fields, near the bar's top edge, and the gauge is created at the
    // start.
    panel._uiGroupWithAd.MultiplierGaugeStartPos =
        &platform::RectTransform::Of(Ui("GaugeStart", multiplier.transform(), Centre, {-380, 70}, {10, 10}));
    panel._uiGroupWithAd.MultiplierGaugeEndPos =
        &platform::RectTransform::Of(Ui("GaugeEnd", multiplier.transform(), Centre, {380, 70}, {10, 10}));
    panel._uiGroupWithAd.MultiplierGauge = &platform::RectTransform::Of(
        ImgObject("Gauge", multiplier.transform(), "gauge", p.accent, {-380, 70}, {60, 60}).gameObject());
    panel._uiGroupWithAd.MultiplierArea = &platform::RectTransform::Of(multiplier);
    GameObject& adEarned = Ui("EarnedAmountArea", ad.transform(), Centre, {0, -480}, {560, 110});
    panel._uiGroupWithAd.EarnedAmountText =
        &Txt("EarnedAmount", adEarned.transform(), "+0", 64, p.accent, {0, 0}, {540, 100});
    panel._uiGroupWithAd.EarnedAmountArea = &platform::RectTransform::Of(adEarned);
    // No label of its own: the multiplied amount below is placed on the face and takes that role.
    auto& adClaim = Btn("ClaimButton", ad.transform(), Centre, {0, -640}, {620, 170}, p.go, "", 64, p.text);
    panel._multipliedAmountText =
        &Txt("MultipliedAmount", adClaim.targetGraphic()->transform(), "0", 72, p.text, {0, 6}, {600, 150});
    panel._uiGroupWithAd.ClaimButton = &adClaim;
    panel._uiGroupWithAd.GroupMainObject = &ad;
    ad.SetActive(tuning.adsAvailable);
    // Parented to the area, not to the advert group, so switching that group does not hide it; the
    // panel gets its own reference for that.
    auto& reject =
        Btn("RejectButton", area, Centre, {0, -820}, {420, 100}, Color{1, 1, 1, 0.15f}, "No, thanks", 44, p.text);
    panel._rejectButton = &reject;
    if (!panel._multipliedAmountText.Get())
        panel._multipliedAmountText = &Txt("MultipliedAmount", area, "", 1, Color{0, 0, 0, 0}, {0, 0}, {1, 1});

    // The coins burst from the earned amount and fly to the counter's coin.
    GameObject& coinsObject = Ui("MovingCoins", area, Centre, {0, -430}, {10, 10});
    auto& animator = coinsObject.AddComponent<MovingCoinAnimator>();
    for (int i = 0; i < tuning.coinCount; ++i)
        animator._coins.emplace_back(
            &ImgObject("Coin" + std::to_string(i), coinsObject.transform(), "coin", Color::white(), {0, 0}, {92, 92})
                 .gameObject());
    animator._targetPosition = coinIcon;
    panel._movingCoin = &animator;
    return panel;
}

Game::Scripts::Tutorials::TutorialController& BuildTutorials(const ScreensPalette& p, Screens& out) {
    using namespace Game::Scripts::Tutorials;
    GameObject& canvasObject = GameObject::Create("TutorialCanvas");
    // Kept inactive until the texts, hands and dictionary are in place, for the same reason as the
    // panels.
    canvasObject.SetActive(false);
    canvasObject.SetLayer(platform::Layers::NameToLayer("UI"));
    // A higher sorting order draws on top, so 50 leaves the tutorials under the save notice, which
    // uses 1100.
    canvasObject.AddComponent<platform::Canvas>().SetSortingOrder(50);
    platform::RectTransform::Of(canvasObject);
    out.tutorialCanvas = &canvasObject;
    auto& controller = canvasObject.AddComponent<TutorialController>();

    // The written return types of these two lambdas matter: plain deduction would drop the
    // reference, and the callers store the address of the result.
    auto label = [&](platform::Transform& parent, Vector2 pos) -> platform::Text& {
        GameObject& pill = Ui("TextPill", parent, Centre, pos, {720, 100});
        Img(pill, S("pill"), p.panel);
        return Txt("Text", pill.transform(), "", 54, p.text, {0, 2}, {700, 96});
    };
    auto hand = [&](platform::Transform& parent, Vector2 pos) -> platform::RectTransform& {
        GameObject& go = Ui("Hand", parent, Centre, pos, {220, 220});
        auto& rect = platform::RectTransform::Of(go);
        // The rect's position refers to the pivot, so the spot 35 % from the left and 90 % up the
        // picture lands on the target. On the 220 square that is 77 across and 198 up.
        rect.SetPivot({0.35f, 0.9f});
        Img(go, S("hand"), Color::white());
        return rect;
    };

    GameObject& tapObject = Stretched("TapTutorial", canvasObject.transform());
    auto& tap = tapObject.AddComponent<TapTutorial>();
    // Above the board's top canvas, below the level.
    tap.Text = &label(tapObject.transform(), {0, 630});
    tap.HandImage = &hand(tapObject.transform(), {40, -60});

    GameObject& dragObject = Stretched("DragTutorial", canvasObject.transform());
    auto& drag = dragObject.AddComponent<DragTutorial>();
    // Between the mini-game map and the zoomed canvas.
    drag.Text = &label(dragObject.transform(), {0, 478});
    // Over to the right and back: the third point equals the first, so the path closes and can
    // repeat without a jump. The hand below starts on that first point.
    for (float x : {-260.0f, 260.0f, -260.0f})
        drag._pathTransforms.emplace_back(&Ui("PathPoint", dragObject.transform(), Centre, {x, -200}, {10, 10}));
    drag.HandImage = &hand(dragObject.transform(), {-260, -200});

    GameObject& holdObject = Stretched("HoldTutorial", canvasObject.transform());
    auto& hold = holdObject.AddComponent<HoldTutorial>();
    hold.Text = &label(holdObject.transform(), {0, 420});
    // The ring marks the place to press; the hand's pivot is set 20 to the right of its centre and
    // 20 below it.
    GameObject& point = Ui("HoldPoint", holdObject.transform(), Centre, {0, -160}, {140, 140});
    Img(point, S("ring"), p.accent);
    hold.holdPoint = &platform::RectTransform::Of(point);
    hold.HandImage = &hand(holdObject.transform(), {20, -180});

    controller._tutorialDictionary[TutorialType::Tap] = &tap;
    controller._tutorialDictionary[TutorialType::Drag] = &drag;
    controller._tutorialDictionary[TutorialType::Hold] = &hold;
    // Created (and installed behind the hooks) now, hidden until played.
    canvasObject.SetActive(true);
    // These must follow the canvas's activation. A tutorial switched off beforehand would still be
    // inactive when the canvas comes on, and so would not be created with it.
    tapObject.SetActive(false);
    dragObject.SetActive(false);
    holdObject.SetActive(false);
    return controller;
}

Screens Build(platform::Transform& panelCanvas, ZephyrNavigation::PanelManager& panels, const ScreensTuning& tuning,
              int countdownStart) {
    Screens out;
    HudParts hud = BuildInGamePanel(panelCanvas, tuning, countdownStart);
    out.inGamePanel = hud.panel;
    out.paintingElement = hud.painting;
    out.runnerElement = hud.runner;
    out.revealLabels = hud.reveal;
    out.hudCoins = hud.coins;
    // Takes out by reference because it also fills the coin counter and the leaderboard, which its
    // return value does not carry. BuildTutorials does the same with its canvas.
    GameOverPanel& gameOver = BuildGameOverPanel(panelCanvas, tuning, out);
    out.gameOverPanel = &gameOver;
    // Created once now, so the elements' subscriptions hold from scene load on; then hidden:
    // the panel manager shows them.
    for (GameObject* root : {&hud.panel->gameObject(), &gameOver.gameObject()}) {
        root->SetActive(true);
        root->SetActive(false);
    }
    // Indexing adds the entry or replaces one already under that key, so building the screens
    // again points the manager at the new panels.
    panels.Definitions()[Game::Scripts::GameContentTypes::InGamePanel] = Ref<ZephyrNavigation::ContentBase>(hud.panel);
    panels.Definitions()[Game::Scripts::GameContentTypes::GameOverPanel] =
        Ref<ZephyrNavigation::ContentBase>(&gameOver);
    out.tutorialController = &BuildTutorials(tuning.palette, out);
    return out;
}

}  // namespace

platform::Result<Screens> BuildScreens(platform::Transform& panelCanvas, ZephyrNavigation::PanelManager& panels,
                                       const ScreensTuning& tuning, int countdownStart) {
    // A ValueOrFailure that fails in any builder comes out here as the failure of the Result.
    // Callers have to check it before they read the Screens.
    return platform::Catching([&] { return Build(panelCanvas, panels, tuning, countdownStart); });
}

}  // namespace game
