#pragma once

#include <memory>

#include "game/painting/BodyPartType.h"
#include "game/painting/SkinPartData.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace platform {
class MeshRenderer;
class Material;
class QuadCollider;
class TextLabel3D;
class PaintableTexture;
class GameObject;
class Texture2D;
}  // namespace platform

namespace CpiTemplate::Game::Scripts::Behaviours {

enum class GamePhaseType;

// One canvas of the painting board: locked or unlocked by the player level, showing a skin part's
// silhouette, pulsing until the first selection, fading out while another canvas is painted, and
// taking paint on its paintable texture while selected.
class PaintableElement : public platform::Component {
public:
    // The painter may paint here now: true only while selected.
    bool CanPaint = false;

    BodyPartType GetBodyPartType() const { return _bodyPartType; }
    int UnlockLevel() const { return _unlockLevel; }
    bool IsUnlocked() const;
    bool IsPainted() const { return _isPainted; }
    void SetIsPainted(bool painted) { _isPainted = painted; }

    void SetSilouetteTexture(const ::Game::Scripts::Data::SkinPartDataPtr& data);
    ::Game::Scripts::Data::SkinPartDataPtr GetCurrentSkinPartData() const { return _currentSkinPartData; }
    // A new readable copy of the paint surface; none without a paintable texture.
    std::shared_ptr<platform::Texture2D> GetPaintedTexture() const;

    void Selected();
    void Deselected();
    void FadeOut();
    void FadeIn();
    void RefreshTexture();

    platform::PaintableTexture* PaintableTexture() const;

    // Scene data (set before the object is created).
    platform::Ref<platform::MeshRenderer> _outlineMeshRenderer;
    platform::Ref<platform::MeshRenderer> _backgroundMeshRenderer;
    platform::Ref<platform::MeshRenderer> _silouetteMeshRenderer;
    platform::Ref<platform::MeshRenderer> _paintingMeshRenderer;
    platform::Ref<platform::QuadCollider> _paintingMeshCollider;
    platform::Ref<platform::GameObject> _lockedBgImage;
    platform::Ref<platform::MeshRenderer> _lockedImage;
    platform::Ref<platform::TextLabel3D> _lockedText;
    BodyPartType _bodyPartType = BodyPartType::None;
    int _unlockLevel = 1;

    static constexpr float PulseScaleStep = 0.1f;
    static constexpr float PulseDuration = 0.5f;
    static constexpr float FadeDuration = 0.7f;

    std::string TypeName() const override { return "PaintableElement"; }
    void OnCreate() override;
    void OnDestroyed() override;

private:
    void OnGamePhaseChanged(GamePhaseType phase);
    void OnPaintableSelected(PaintableElement* element);
    void UpdateLockStatus();
    void Fade(float alpha);

    ::Game::Scripts::Data::SkinPartDataPtr _currentSkinPartData;
    platform::Ref<platform::PaintableTexture> _paintableTexture;
    platform::Vector3 _initialScale;
    bool _isPainted = false;
    // Key of this canvas's fade tweens.
    char _fadeTarget = 0;
    platform::ScopedConnection _phaseConnection;
    platform::ScopedConnection _selectedConnection;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
