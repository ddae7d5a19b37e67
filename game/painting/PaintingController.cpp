/*
 * Runs the painting phase from the choice of silhouettes to the scoring. Entering Painting fills
 * the ink and picks a silhouette for each unlocked canvas; any other phase empties the ink, and
 * PreparingToRun also matches the paintings and hands the results to the runner's
 * PaintedTextureBehaviour. In between, selecting a canvas moves the camera, strokes spend ink, and
 * the done button releases the canvas. The ink, the current canvas and its CanPaint flag together
 * decide whether the painter accepts strokes, so a change to them must be followed by
 * UpdatePainterGate. Matching depends on the pixel cache and canvas list that Setup builds.
 */
#include "game/painting/PaintingController.h"

#include <algorithm>
#include <sstream>

#include "game/characters/PlayerBehaviour.h"
#include "game/characters/RaceLevel.h"
#include "game/core/GamePhaseType.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/loop/GameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/CameraController.h"
#include "game/painting/CharacterSkinBehaviour.h"
#include "game/painting/ListExtensions.h"
#include "game/painting/PaintableElement.h"
#include "game/painting/PaintableTriggerBehaviour.h"
#include "game/painting/PaintedTextureBehaviour.h"
#include "game/painting/PaintingPanel.h"
#include "game/painting/SkinController.h"
#include "game/trace/Trace.h"
#include "platform/core/Log.h"
#include "platform/math/Saturating.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/paint/ScreenPainter.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace Game::Scripts::Controllers {

using CpiTemplate::Game::Scripts::Behaviours::CharacterSkinBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::MiniGameType;
using CpiTemplate::Game::Scripts::Behaviours::PaintableTriggerBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::RaceLevel;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;
using Data::ImageData;
using Data::SkinPartDataPtr;
using Models::PlayerData;

namespace {
// Stream formatting drops trailing zeros, so 0.5 is logged as "0.5", where std::to_string would
// give "0.500000".
std::string FormatFloat(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
}  // namespace

void PaintingController::OnCreate() {
    SingletonBehaviour<PaintingController>::OnCreate();
    // A second controller stops here, before it subscribes to anything; otherwise each phase
    // change and selection would be handled twice.
    if (Instance() != this) return;
    if (auto* painter = _paintingHitScreen.Get()) painter->SetCanPaint(false);

    _connections.push_back(
        VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType p) { OnGamePhaseChanged(p); }));
    _connections.push_back(PaintableTriggerBehaviour::OnPaintableSelected.Subscribe(
        [this](PaintableElement* e) { OnPaintableSelected(e); }));
    // Passing the scene's own references through the setters is what subscribes to their events.
    SetPainter(_paintingHitScreen.Get());
    SetPaintingPanel(_paintingUIElement.Get());

    _awaitingGameController = !WaitForGameReady();
}

// Returns whether a game controller was found, not whether it is ready. On false, OnFrame tries
// again each frame; on true, Setup runs through the callback, which does nothing if this
// controller is gone by then.
bool PaintingController::WaitForGameReady() {
    auto* game = platform::Engine::Get().scene().FindFirst<GameController>();
    if (!game) return false;
    platform::Ref<PaintingController> self = this;
    game->DoAfterInitialized([self] {
        if (self) self->Setup();
    });
    return true;
}

void PaintingController::OnFrame() {
    // The game controller may be activated after this one; scenes without the game loop (tools,
    // tests) never have one and call Setup themselves.
    if (_awaitingGameController) _awaitingGameController = !WaitForGameReady();
}

void PaintingController::OnDestroyed() {
    for (auto* list : {&_connections, &_painterConnections, &_panelConnections}) list->clear();
}

// Dropping the old subscriptions first means a replaced painter can no longer spend ink here. Null
// is accepted and leaves the controller without a painter. The gate is updated at the end so that
// a new painter starts in the right state.
void PaintingController::SetPainter(platform::ScreenPainter* painter) {
    _painterConnections.clear();
    _paintingHitScreen = painter;
    if (!painter) return;
    _painterConnections.push_back(
        painter->OnPaintingStart.Subscribe([this](platform::Vector2 p) { OnPaintingStart(p); }));
    _painterConnections.push_back(painter->OnPainting.Subscribe([this](platform::Vector2 p) { OnPainting(p); }));
    _painterConnections.push_back(painter->OnPaintingEnd.Subscribe([this](bool moved) { OnPaintingEnd(moved); }));
    UpdatePainterGate();
}

// Like SetPainter, this can be called again to swap the panel, and null detaches it.
void PaintingController::SetPaintingPanel(PaintingPanel* panel) {
    _panelConnections.clear();
    _paintingUIElement = panel;
    if (!panel) return;
    _panelConnections.push_back(panel->OnDoneButtonClicked.Subscribe([this] { OnBackButtonClicked(); }));
    _panelConnections.push_back(panel->OnUpgradeButtonClicked.Subscribe([this] { OnUpgradeButtonClicked(); }));
    _panelConnections.push_back(panel->OnIncomeButtonClicked.Subscribe([this] { OnIncomeButtonClicked(); }));
    _panelConnections.push_back(panel->OnRefreshButtonClicked.Subscribe([this] { RefreshPaintableElements(); }));
}

// Read from the player data on each call, so an upgrade takes effect at once.
float PaintingController::InkCapacity() const { return PlayerData::Instance().InkAmount(); }

bool PaintingController::IsInkUsed() const { return _inkAmount < InkCapacity(); }

// Sets the remaining ink, the panel's bar and the painter gate together, so other code should not
// write _inkAmount directly. Negative values become 0, but there is no upper limit. With a
// capacity of 200, an amount of 50 fills the bar to 0.25; a capacity of 0 shows an empty bar
// instead of dividing by zero.
void PaintingController::SetInkAmount(float value) {
    _inkAmount = std::max(0.0f, value);
    if (auto* panel = _paintingUIElement.Get()) {
        const float capacity = InkCapacity();
        panel->Fill(capacity > 0 ? _inkAmount / capacity : 0.0f);
    }
    UpdatePainterGate();
}

// InkRanOut is raised only on the step from some ink to none. Spending 8 from 5 leaves 0 and
// raises it; spending again at 0 does not.
void PaintingController::SpendInk(float amount) {
    const bool hadInk = _inkAmount > 0;
    SetInkAmount(_inkAmount - amount);
    if (hadInk && _inkAmount <= 0) InkRanOut.Raise();
}

// Canvas selection by touch is enabled only while no body part is being painted, so a stroke
// cannot also pick another canvas. The gate is updated before the event, so subscribers see the
// painter in its new state.
void PaintingController::SetCurrentPaintingBodyPart(BodyPartType value) {
    _currentPaintingBodyPart = value;
    if (auto* trigger = _paintableTriggerBehaviour.Get()) trigger->SetEnabled(value == BodyPartType::None);
    UpdatePainterGate();
    OnCurrentPaintingBodyPartChanged.Raise(value);
}

// Strokes need ink, a living current canvas and that canvas's permission; losing one of them
// closes the painter.
void PaintingController::UpdatePainterGate() {
    auto* painter = _paintingHitScreen.Get();
    if (!painter) return;
    PaintableElement* current = _currentPaintableElement.Get();
    painter->SetCanPaint(_inkAmount > 0 && current && current->CanPaint);
}

CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour* PaintingController::PlayerPaintedTexture() const {
    auto* player = _playerBehaviour.Get();
    return player ? player->gameObject().GetComponent<PaintedTextureBehaviour>() : nullptr;
}

CpiTemplate::Game::Scripts::Behaviours::CharacterSkinBehaviour* PaintingController::PlayerSkin() const {
    auto* player = _playerBehaviour.Get();
    return player ? player->gameObject().GetComponent<CharacterSkinBehaviour>() : nullptr;
}

// --- set-up -------------------------------------------------------------------------------------

void PaintingController::Setup() {
    // A player assigned beforehand is kept. This must come before the cache is built, because the
    // silhouettes are read from the player's skin.
    if (!_playerBehaviour)
        if (auto* game = platform::Engine::Get().scene().FindFirst<GameController>())
            _playerBehaviour = game->PlayerBehaviour();
    BuildSilhouetteCache();
    CollectPaintableElements();
}

// Converts each silhouette texture to its pixel set once, so that matching does not have to repeat
// it for every candidate.
void PaintingController::BuildSilhouetteCache() {
    CharacterSkinBehaviour* skin = PlayerSkin();
    if (!skin) {
        platform::Log::Error("PaintingController: the player's runner has no skin parts to cache");
        return;
    }
    for (const auto& part : skin->SkinParts()) {
        if (!part.Data || !part.Data->PaintingTexture) continue;
        // The key is the address of the part data, so a lookup succeeds only with the same object,
        // not with an equal copy.
        _cachedImageDataDictionary[part.Data.get()] = ImageData::FromTexture(*part.Data->PaintingTexture);
        _cachedParts.push_back(part.Data);
    }
}

// Keeps one canvas per body part, the first in child order, because matching and selection tell
// canvases apart by body part alone. Without a parent the list stays empty.
void PaintingController::CollectPaintableElements() {
    _paintableElements.clear();
    platform::GameObject* parent = _paintableElementParent.Get();
    if (!parent) return;
    for (platform::Transform* child : parent->transform().Children()) {
        auto* element = child->gameObject().GetComponent<PaintableElement>();
        if (!element) continue;
        const bool duplicate = std::any_of(_paintableElements.begin(), _paintableElements.end(), [&](const auto& e) {
            return e && e->GetBodyPartType() == element->GetBodyPartType();
        });
        if (duplicate) {
            platform::Log::Error("There is multiple PaintableElement with same BodyPartType!");
            continue;
        }
        _paintableElements.emplace_back(element);
    }
}

// Returns a fresh list without the canvases that have been destroyed, so callers can use the
// pointers without a null check.
std::vector<PaintingController::PaintableElement*> PaintingController::PaintableElements() const {
    std::vector<PaintableElement*> out;
    for (const auto& e : _paintableElements)
        if (e) out.push_back(e.Get());
    return out;
}

// Counts body part types that have an unlocked canvas, not the canvases themselves.
int PaintingController::GetUnlockedPartCountByPlayer() const {
    int count = 0;
    for (BodyPartType type : CpiTemplate::Game::Scripts::Behaviours::AllBodyPartTypes) {
        const bool unlocked = std::any_of(_paintableElements.begin(), _paintableElements.end(), [&](const auto& e) {
            return e && e->GetBodyPartType() == type && e->IsUnlocked();
        });
        count += unlocked ? 1 : 0;
    }
    return count;
}

// --- the match ----------------------------------------------------------------------------------

PaintingController::MatchResult PaintingController::EvaluateMatch(const SkinPartDataPtr& data) const {
    return Judge(CountMatch(data));
}

// Compares a part with the painting on the canvas of the same body part. An empty result means
// that no count was possible, which differs from a count of zero. The matched flag is left for
// Judge to set.
std::optional<PaintingController::MatchResult> PaintingController::CountMatch(const SkinPartDataPtr& data) const {
    if (!data) return std::nullopt;
    auto canvas = std::find_if(_paintableElements.begin(), _paintableElements.end(),
                               [&](const auto& e) { return e && e->GetBodyPartType() == data->PartType; });
    if (canvas == _paintableElements.end()) return std::nullopt;
    // Counted on the live surface: nothing paints while the match runs, so a copy would only cost.
    platform::PaintableTexture* surface = (*canvas)->PaintableTexture();
    const platform::Texture2D* painted = surface ? surface->texture().get() : nullptr;
    if (!painted) return std::nullopt;
    auto cached = _cachedImageDataDictionary.find(data.get());
    if (cached == _cachedImageDataDictionary.end()) {
        // A part the player's runner does not carry has no pixel set; it cannot be won.
        platform::Log::Error("PaintingController: no silhouette pixels cached for " + data->Name);
        return std::nullopt;
    }
    MatchResult result;
    // The total is the size of the silhouette's pixel set, and the count is how many of those
    // pixels the paint covers.
    result.total = static_cast<int>(cached->second.Pixels.size());
    result.count = cached->second.CountCovered(*painted);
    return result;
}

// Kept apart from the counting so that one count can be judged more than once. An empty count
// gives a default result.
PaintingController::MatchResult PaintingController::Judge(std::optional<MatchResult> counted) const {
    if (!counted) return {};
    MatchResult result = *counted;
    platform::Log::Info("painting matches by : " + std::to_string(result.count) + " / " + std::to_string(result.total) +
                        " - accept percent : " + FormatFloat(_acceptPaintingPercent));
    // The threshold is a fraction of the total, and equality is enough: at 0.5 with 200 pixels,
    // 100 covered pixels match and 99 do not.
    result.matched = _acceptPaintingPercent * static_cast<float>(result.total) <= static_cast<float>(result.count);
    return result;
}

bool PaintingController::IsPaintingMatching(const SkinPartDataPtr& data) const { return EvaluateMatch(data).matched; }

// Decides which part each painted canvas has earned. The silhouette shown on the canvas is tried
// first; the other parts of that body part are considered only if it fails.
void PaintingController::MatchPaintings() {
    PaintedTextureBehaviour* painted = PlayerPaintedTexture();
    CharacterSkinBehaviour* skin = PlayerSkin();
    // Old results must go before the loop, since SetPaintedTexture adds to the lists.
    if (painted) painted->ResetSkinPartDataList();
    SkinController* skins = SkinController::Instance();
    for (PaintableElement* canvas : PaintableElements()) {
        const BodyPartType part = canvas->GetBodyPartType();
        if (!canvas->IsPainted()) {
            // An unpainted canvas gets the default look immediately. It is never passed to
            // SetPaintedTexture, so it takes no slot in the reveal sequence.
            if (skin) skin->ToggleDefaultBodyPart(part, true);
            continue;
        }
        SkinPartDataPtr own = canvas->GetCurrentSkinPartData();
        const std::optional<MatchResult> ownCount = CountMatch(own);
        MatchResult best = Judge(ownCount);
        SkinPartDataPtr result = best.matched ? own : nullptr;
        if (!result && skins) {
            // The loop has no early exit: when several candidates match, the last one in the list
            // is kept, whatever its count.
            for (const SkinPartDataPtr& candidate : skins->GetSkinDataByBodyPartType(part)) {
                // The own part comes round again among the candidates: nothing has been painted
                // since its count, so the count stands (and is judged, and logged, again).
                MatchResult r = Judge(candidate == own && ownCount ? ownCount : CountMatch(candidate));
                if (r.matched) {
                    result = candidate;
                    best = r;
                }
            }
        }
        // If nothing matched, the count and total written here are still those of the canvas's own
        // silhouette.
        game::Trace::Write("PaintingMatched", {{"bodyPart", std::string(BodyPartName(part))},
                                               {"skinPart", result ? result->Name : std::string("none")},
                                               {"count", best.count},
                                               {"total", best.total}});
        if (painted) painted->SetPaintedTexture(canvas, result);
    }
    // Must follow the last SetPaintedTexture call, because a waiting reveal starts inside this
    // call and reads the recorded lists.
    if (painted) painted->ResultsComplete();
}

// --- phases -------------------------------------------------------------------------------------

void PaintingController::OnGamePhaseChanged(GamePhaseType phase) {
    if (phase == GamePhaseType::Painting) {
        SetInkAmount(InkCapacity());
        StartPaintingPhase();
        return;
    }
    // Emptying the ink closes the painter before the match reads the live surfaces. Using
    // SetInkAmount instead of SpendInk avoids raising InkRanOut at the end of the phase.
    SetInkAmount(0);
    if (phase == GamePhaseType::PreparingToRun) MatchPaintings();
}

void PaintingController::StartPaintingPhase() {
    _tutorialWasShown = false;
    _tutorials.Play(TutorialType::Tap, {}, "Choose and draw", 1.0f);
    platform::PaintableTexture::ClearAllActive();

    std::vector<MiniGameType> levelTypes;
    if (VyxLevelBehaviour* level = RaceLevel::CurrentAs<VyxLevelBehaviour>()) levelTypes = level->MiniGameTypes;
    // The pool is a working copy that loses each mini-game type as a canvas uses it, which spreads
    // the level's types over the canvases. With types A and B and three unlocked canvases that can
    // use both, the first two get one each, then the pool is refilled for the third.
    std::vector<MiniGameType> pool = levelTypes;
    for (PaintableElement* canvas : PaintableElements()) {
        if (!canvas->IsUnlocked()) continue;
        if (pool.empty()) pool = levelTypes;
        ChooseSilhouette(*canvas, pool, levelTypes);
    }
}

// Draws random mini-game types until one has a part for this body part. The pool is shared by
// reference, so a type used here is gone for the next canvas. The number of draws is capped
// because none of the level's types may suit this body part.
void PaintingController::ChooseSilhouette(PaintableElement& canvas, std::vector<MiniGameType>& pool,
                                          const std::vector<MiniGameType>& levelTypes) {
    SkinController* skins = SkinController::Instance();
    if (!skins) return;
    SkinPartDataPtr found;
    for (int draw = 0; draw < MaxSilhouetteDraws && !pool.empty(); ++draw) {
        const MiniGameType t = Utils::ListExtensions::GetRandomElement(pool);
        found = skins->GetSkinData(t, canvas.GetBodyPartType());
        if (found) {
            // Removes a single occurrence, so a type listed twice by the level can still be drawn
            // once more.
            pool.erase(std::find(pool.begin(), pool.end(), t));
            break;
        }
        // The last type left has no part for this body part, so drawing from it again would be
        // pointless. Restoring the full list gives the types already used another chance.
        if (pool.size() == 1) pool = levelTypes;
    }
    if (!found) {
        // No part of this body part lists any mini-game of the level: any part of it will do.
        std::vector<SkinPartDataPtr> any = skins->GetSkinDataByBodyPartType(canvas.GetBodyPartType());
        if (!any.empty()) found = Utils::ListExtensions::GetRandomElement(any);
    }
    // Called even when no part was found, in which case the canvas receives null.
    canvas.SetSilouetteTexture(found);
    if (found)
        game::Trace::Write("SilhouetteShown", {{"bodyPart", std::string(BodyPartName(canvas.GetBodyPartType()))},
                                               {"skinPart", found->Name}});
}

// --- selection ----------------------------------------------------------------------------------

void PaintingController::OnPaintableSelected(PaintableElement* element) {
    _currentPaintableElement = element;
    if (!element) {
        SetCurrentPaintingBodyPart(BodyPartType::None);
        return;
    }
    _tutorials.StopActive();
    for (PaintableElement* other : PaintableElements())
        if (other->GetBodyPartType() != element->GetBodyPartType()) other->FadeOut();
    if (auto* panel = _paintingUIElement.Get()) panel->ToggleRunButton(false);
    platform::Ref<PaintingController> self = this;
    // The weak reference covers a controller destroyed before the camera finishes. Without a
    // camera controller the same step runs at once, so selection still works.
    auto afterBlend = [self] {
        if (self) self->AfterSelectionBlend();
    };
    if (auto* cameras = _cameraController.Get())
        cameras->ChangePaintingCamera(element->GetBodyPartType(), afterBlend);
    else
        afterBlend();
}

void PaintingController::AfterSelectionBlend() {
    // The current canvas is read again because the done button may have cleared it while the
    // camera was moving.
    PaintableElement* current = _currentPaintableElement.Get();
    if (!current) return;
    // The flag is reset by StartPaintingPhase, so the drag hint appears once per painting phase,
    // on the first selection.
    if (!_tutorialWasShown) {
        _tutorialWasShown = true;
        _tutorials.Play(TutorialType::Drag, {}, "Drag To Draw", 1.0f);
    }
    // The canvas must be selected first: the next call updates the painter gate, which reads the
    // canvas's CanPaint.
    current->Selected();
    SetCurrentPaintingBodyPart(current->GetBodyPartType());
    if (auto* panel = _paintingUIElement.Get()) panel->ToggleElements(true);
}

// Reverses a selection. The current canvas is needed to fade in the others and to be deselected,
// so it is cleared only afterwards. Setting the body part to None then closes the painter and
// enables touch selection again.
void PaintingController::OnBackButtonClicked() {
    _tutorials.StopActive();
    PaintableElement* current = _currentPaintableElement.Get();
    if (!current) return;
    for (PaintableElement* other : PaintableElements())
        if (other->GetBodyPartType() != current->GetBodyPartType()) other->FadeIn();
    if (auto* cameras = _cameraController.Get()) cameras->ChangePaintingCamera(BodyPartType::None, nullptr);
    if (current->IsPainted())
        if (auto* panel = _paintingUIElement.Get()) panel->ToggleRefreshButton(true);
    current->Deselected();
    _currentPaintableElement = nullptr;
    SetCurrentPaintingBodyPart(BodyPartType::None);
    if (auto* panel = _paintingUIElement.Get()) panel->ToggleElements(false);
}

// --- painting -----------------------------------------------------------------------------------

void PaintingController::MarkCurrentPainted() {
    if (auto* current = _currentPaintableElement.Get()) current->SetIsPainted(true);
}

// Stores the start point so that the first OnPainting measures from this stroke, not from the end
// of the previous one.
void PaintingController::OnPaintingStart(platform::Vector2 position) {
    _lastPaintingPosition = position;
    _tutorials.StopActive();
}

// Charges for the distance since the last position: moving from (0, 0) to (3, 4) costs 5 times
// InkPerPixel. Moving the stored position on each time prevents the same stretch from being
// charged twice.
void PaintingController::OnPainting(platform::Vector2 position) {
    SpendInk(InkPerPixel * (position - _lastPaintingPosition).magnitude());
    MarkCurrentPainted();
    _lastPaintingPosition = position;
}

// A stroke that moved has already been paid for in OnPainting. A tap without movement covers no
// distance, so it costs a fixed amount here and still marks the canvas as painted.
void PaintingController::OnPaintingEnd(bool isMovedWhenPainting) {
    if (isMovedWhenPainting) return;
    SpendInk(InkPerDab);
    MarkCurrentPainted();
}

// Restarts the painting on all canvases, not just the current one, and gives back the full ink.
void PaintingController::RefreshPaintableElements() {
    for (PaintableElement* canvas : PaintableElements()) canvas->RefreshTexture();
    SetInkAmount(InkCapacity());
    if (auto* panel = _paintingUIElement.Get()) panel->ToggleRefreshButton(false);
}

// --- upgrades -----------------------------------------------------------------------------------

void PaintingController::OnUpgradeButtonClicked() {
    PlayerData& data = PlayerData::Instance();
    // The price grows with the level: at level 3 it is three times the multiplier. Saturating
    // arithmetic keeps a huge level from overflowing into a negative price, which would pass the
    // check below.
    const int price = platform::SaturatingMultiply(data.InkUpgradeLevel(), GameConfig::RequiredCoinMultiplier);
    if (data.CurrencyAmount() < price) return;
    data.SetCurrencyAmount(data.CurrencyAmount() - price);
    data.SetInkUpgradeLevel(platform::SaturatingAdd(data.InkUpgradeLevel(), 1));
    // Capacity goes up before the remaining ink, because SetInkAmount measures the bar against the
    // new capacity. Both grow by the same constant, so the ink already spent stays spent: with a
    // constant of 10, 40 of 100 becomes 50 of 110.
    data.SetInkAmount(data.InkAmount() + GameConfig::UpgradedInkAmountConstant);
    SetInkAmount(_inkAmount + GameConfig::UpgradedInkAmountConstant);
}

// Priced like the ink upgrade but from its own level, so buying one does not make the other
// dearer. A player who cannot pay is left unchanged.
void PaintingController::OnIncomeButtonClicked() {
    PlayerData& data = PlayerData::Instance();
    const int price = platform::SaturatingMultiply(data.IncomeUpgradeLevel(), GameConfig::RequiredCoinMultiplier);
    if (data.CurrencyAmount() < price) return;
    data.SetCurrencyAmount(data.CurrencyAmount() - price);
    data.SetIncomeUpgradeLevel(platform::SaturatingAdd(data.IncomeUpgradeLevel(), 1));
}

}  // namespace Game::Scripts::Controllers
