#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "game/core/ITutorialPlayer.h"
#include "game/painting/BodyPartType.h"
#include "game/painting/ImageData.h"
#include "game/painting/SkinPartData.h"
#include "kit/runtime/SingletonBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/math/Vector.h"

namespace platform {
class GameObject;
class ScreenPainter;
}  // namespace platform

namespace CpiTemplate::Game::Scripts::Behaviours {
class PaintableElement;
class PaintableTriggerBehaviour;
class PlayerBehaviour;
class PaintedTextureBehaviour;
class CharacterSkinBehaviour;
enum class GamePhaseType;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace Game::Scripts {
class PaintingPanel;
}

namespace Game::Scripts::Controllers {

class CameraController;

// Runs the painting phase: silhouettes per canvas, canvas selection, ink charged by stroke length,
// ink and income upgrades, and at PreparingToRun the pixel match of every painted canvas against
// the skin catalogue, handed to the player's runner.
class PaintingController : public ZephyrUtils::SingletonBehaviour<PaintingController> {
public:
    using BodyPartType = CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
    using PaintableElement = CpiTemplate::Game::Scripts::Behaviours::PaintableElement;

    static inline platform::StaticEvent<BodyPartType> OnCurrentPaintingBodyPartChanged;
    // Raised when painting uses up the last of the ink.
    platform::Event<> InkRanOut;

    static constexpr float InkPerPixel = 0.1f;
    static constexpr float InkPerDab = 0.5f;
    // Bound on the silhouette draws of one canvas (a catalogue may lack parts for a level).
    static constexpr int MaxSilhouetteDraws = 100;

    // The outcome of comparing the current painting of a canvas with a silhouette.
    struct MatchResult {
        bool matched = false;
        int count = 0;
        int total = 0;
    };

    float InkAmount() const { return _inkAmount; }
    // Every change of ink goes through here: clamps at 0, fills the ink bar, gates the painter.
    void SetInkAmount(float value);
    BodyPartType CurrentPaintingBodyPart() const { return _currentPaintingBodyPart; }
    void SetCurrentPaintingBodyPart(BodyPartType value);
    // Ink has been spent since the capacity was last restored.
    bool IsInkUsed() const;
    int GetUnlockedPartCountByPlayer() const;
    bool IsPaintingMatching(const Data::SkinPartDataPtr& data) const;
    MatchResult EvaluateMatch(const Data::SkinPartDataPtr& data) const;

    // The PreparingToRun decision: every painted canvas matched against its own part, else
    // against each catalogue part of its body part (the last match wins), handed to the runner.
    void MatchPaintings();

    void OnBackButtonClicked();
    void OnUpgradeButtonClicked();
    void OnIncomeButtonClicked();
    void RefreshPaintableElements();

    // Builds the silhouette cache and collects the canvases; runs once the game is ready.
    void Setup();
    std::vector<PaintableElement*> PaintableElements() const;
    PaintableElement* CurrentPaintableElement() const { return _currentPaintableElement.Get(); }
    const std::unordered_map<const Data::SkinPartData*, Data::ImageData>& CachedImageData() const {
        return _cachedImageDataDictionary;
    }

    // Painter and panel may be (re)assigned after creation; their events are connected here.
    void SetPainter(platform::ScreenPainter* painter);
    platform::ScreenPainter* Painter() const { return _paintingHitScreen.Get(); }
    void SetPaintingPanel(PaintingPanel* panel);

    // Scene data (set before the object is created).
    platform::Ref<CameraController> _cameraController;
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour> _playerBehaviour;
    float _acceptPaintingPercent = 0.5f;
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::PaintableTriggerBehaviour> _paintableTriggerBehaviour;
    platform::Ref<platform::GameObject> _paintableElementParent;
    // The hints shown while painting.
    ::Game::Scripts::TutorialPlayerRef _tutorials;

    std::string TypeName() const override { return "PaintingController"; }
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;

protected:
    void OnAwake() override {}

private:
    // The count of a painting against a silhouette, not yet judged; none when there is nothing to
    // count (no canvas, no surface, no pixel set).
    std::optional<MatchResult> CountMatch(const Data::SkinPartDataPtr& data) const;
    // Logs a count and decides whether it is a match.
    MatchResult Judge(std::optional<MatchResult> counted) const;

    void SpendInk(float amount);
    bool WaitForGameReady();
    void OnGamePhaseChanged(CpiTemplate::Game::Scripts::Behaviours::GamePhaseType phase);
    void OnPaintableSelected(PaintableElement* element);
    void AfterSelectionBlend();
    void OnPaintingStart(platform::Vector2 position);
    void OnPainting(platform::Vector2 position);
    void OnPaintingEnd(bool isMovedWhenPainting);
    void StartPaintingPhase();
    void ChooseSilhouette(PaintableElement& element,
                          std::vector<CpiTemplate::Game::Scripts::Behaviours::MiniGameType>& pool,
                          const std::vector<CpiTemplate::Game::Scripts::Behaviours::MiniGameType>& levelTypes);
    void BuildSilhouetteCache();
    void CollectPaintableElements();
    void UpdatePainterGate();
    void MarkCurrentPainted();
    float InkCapacity() const;
    CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour* PlayerPaintedTexture() const;
    CpiTemplate::Game::Scripts::Behaviours::CharacterSkinBehaviour* PlayerSkin() const;

    platform::Ref<platform::ScreenPainter> _paintingHitScreen;
    platform::Ref<PaintingPanel> _paintingUIElement;
    float _inkAmount = 0;
    platform::Ref<PaintableElement> _currentPaintableElement;
    BodyPartType _currentPaintingBodyPart = BodyPartType::None;
    std::vector<platform::Ref<PaintableElement>> _paintableElements;
    std::unordered_map<const Data::SkinPartData*, Data::ImageData> _cachedImageDataDictionary;
    // Keeps the cached parts alive, so the cache's keys stay unique.
    std::vector<Data::SkinPartDataPtr> _cachedParts;
    platform::Vector2 _lastPaintingPosition;
    bool _tutorialWasShown = false;
    bool _awaitingGameController = false;

    std::vector<platform::ScopedConnection> _connections;
    std::vector<platform::ScopedConnection> _painterConnections;
    std::vector<platform::ScopedConnection> _panelConnections;
};

}  // namespace Game::Scripts::Controllers
