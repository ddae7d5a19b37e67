/*
 * Dresses a runner in switchable looks built from coloured primitives. For each limb it finds or
 * makes the limb object, settles which object is the default look, hangs a "Skins" anchor at the
 * same spot and builds one hidden object there for each catalogue entry of that body part. Sizes
 * in BuildLook are world units, which Piece converts into the limb's local space through
 * SafeDivide. The results go to CharacterSkinBehaviour, and for the player also to
 * PaintedTextureBehaviour, while the runner is inactive, so both are filled before its earlier
 * active state is restored.
 */
#include "game/painting/SkinModels.h"

#include <algorithm>

#include "game/characters/PlayerBehaviour.h"
#include "game/characters/WheelBehaviour.h"
#include "game/painting/CharacterSkinBehaviour.h"
#include "game/painting/PaintedTextureBehaviour.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

namespace game {

using namespace CpiTemplate::Game::Scripts::Behaviours;
using platform::Color;
using platform::GameObject;
using platform::MeshRenderer;
using platform::PrimitiveType;
using platform::Vector3;

namespace {

// Where a limb sits on a runner 2 units tall when the runner's model does not have it.
Vector3 LimbAnchor(BodyPartType part) {
    switch (part) {
        case BodyPartType::Head:
            return {0, 1.75f, 0};
        case BodyPartType::LeftHand:
            return {-0.55f, 1.0f, 0};
        case BodyPartType::RightHand:
            return {0.55f, 1.0f, 0};
        case BodyPartType::LeftLeg:
            return {-0.2f, 0.35f, 0};
        case BodyPartType::RightLeg:
            return {0.2f, 0.35f, 0};
        case BodyPartType::None:
            break;
    }
    return {};
}

// Divides axis by axis and hands the value through undivided where the divisor is within 1e-5 of
// zero, so a flattened limb gives no infinite position or scale.
Vector3 SafeDivide(Vector3 v, Vector3 by) {
    auto d = [](float a, float b) { return std::abs(b) > 1e-5f ? a / b : a; };
    return {d(v.x, by.x), d(v.y, by.y), d(v.z, by.z)};
}

// A primitive of `worldSize` at `offset` (in world units) from the limb, whatever the limb's scale.
GameObject& Piece(GameObject& parent, PrimitiveType mesh, Vector3 offset, Vector3 worldSize, Color color,
                  Vector3 euler = {}) {
    auto& go = GameObject::Create(std::string(platform::PrimitiveTypeName(mesh)), &parent.transform());
    // LossyScale covers the whole parent chain, and dividing by it cancels what the parents
    // multiply back in: under a limb scaled by 0.5, an offset of 0.2 is stored as 0.4 and lands
    // 0.2 away in the world. The scale is read once, so a later change of the limb's scale resizes
    // the pieces.
    const Vector3 scale = parent.transform().LossyScale();
    go.transform().SetLocalPosition(SafeDivide(offset, scale));
    go.transform().SetLocalEulerAngles(euler);
    go.transform().SetLocalScale(SafeDivide(worldSize, scale));
    go.AddComponent<MeshRenderer>(mesh).material().color = color;
    return go;
}

// Picks the primitives by the entry's model name and adds them under the object; an unknown name
// gives a plain box, so a new catalogue model still shows something. The wheel pointer is written
// only for "wheel", so the caller must set it to null beforehand.
void BuildLook(GameObject& object, const SkinCatalogueEntry& entry, BodyPartType part, WheelBehaviour** wheel) {
    const Color c = entry.color;
    const Color dark(c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, 1);
    // Mirrors the claw and the hook: left limbs get -1 and the others 1, so the hook's bar is
    // shifted to x = -0.06 on the left hand and 0.06 on the right.
    const float side = part == BodyPartType::LeftHand || part == BodyPartType::LeftLeg ? -1.0f : 1.0f;
    const std::string& m = entry.model;
    if (m == "goggles") {
        // A strap round the head and two lenses over the painted eyes.
        Piece(object, PrimitiveType::Cylinder, {0, 0.03f, 0}, {0.485f, 0.035f, 0.485f}, dark);
        Piece(object, PrimitiveType::Sphere, {-0.07f, 0.03f, 0.2f}, {0.13f, 0.13f, 0.08f}, c);
        Piece(object, PrimitiveType::Sphere, {0.07f, 0.03f, 0.2f}, {0.13f, 0.13f, 0.08f}, c);
    } else if (m == "helmet") {
        // A shell over the crown and the ears, leaving the face free.
        Piece(object, PrimitiveType::Sphere, {0, 0.13f, -0.03f}, {0.52f, 0.38f, 0.52f}, c);
        for (float x : {-0.22f, 0.22f}) Piece(object, PrimitiveType::Sphere, {x, 0, -0.02f}, {0.1f, 0.2f, 0.2f}, dark);
    } else if (m == "climbcap") {
        Piece(object, PrimitiveType::Sphere, {0, 0.12f, -0.01f}, {0.48f, 0.3f, 0.48f}, c);
        Piece(object, PrimitiveType::Cylinder, {0, 0.11f, 0.05f}, {0.5f, 0.02f, 0.46f}, c);
        for (int i = -1; i <= 1; ++i)
            Piece(object, PrimitiveType::Box, {0.1f * i, 0.3f, 0}, {0.05f, 0.14f, 0.05f}, dark);
    } else if (m == "propeller") {
        Piece(object, PrimitiveType::Sphere, {0, 0.13f, -0.01f}, {0.5f, 0.32f, 0.5f}, c);
        Piece(object, PrimitiveType::Cylinder, {0, 0.33f, 0}, {0.05f, 0.06f, 0.05f}, dark);
        Piece(object, PrimitiveType::Box, {0, 0.39f, 0}, {0.7f, 0.03f, 0.1f}, dark);
    } else if (m == "paddle") {
        Piece(object, PrimitiveType::Box, {0, -0.24f, 0}, {0.07f, 0.3f, 0.26f}, c);
    } else if (m == "claw") {
        for (int i = -1; i <= 1; ++i)
            Piece(object, PrimitiveType::Box, {0.02f * side, -0.32f, 0.06f * i}, {0.04f, 0.22f, 0.035f}, c,
                  {0, 0, 15 * side});
    } else if (m == "glove") {
        Piece(object, PrimitiveType::Sphere, {0, -0.3f, 0.02f}, {0.3f, 0.3f, 0.32f}, c);
        Piece(object, PrimitiveType::Cylinder, {0, -0.15f, 0}, {0.2f, 0.04f, 0.2f}, dark);
    } else if (m == "hook") {
        Piece(object, PrimitiveType::Cylinder, {0, -0.3f, 0}, {0.05f, 0.06f, 0.05f}, dark);
        Piece(object, PrimitiveType::Box, {0.06f * side, -0.37f, 0}, {0.16f, 0.04f, 0.04f}, c);
    } else if (m == "flipper") {
        Piece(object, PrimitiveType::Box, {0, -0.37f, 0.2f}, {0.26f, 0.05f, 0.55f}, c);
    } else if (m == "spikeboot") {
        Piece(object, PrimitiveType::Box, {0, -0.28f, 0.05f}, {0.28f, 0.18f, 0.4f}, c);
        for (int i = -1; i <= 1; ++i)
            Piece(object, PrimitiveType::Box, {0.08f * i, -0.4f, 0.2f}, {0.04f, 0.08f, 0.04f}, dark);
    } else if (m == "kickboot") {
        Piece(object, PrimitiveType::Box, {0, -0.26f, 0.08f}, {0.34f, 0.28f, 0.5f}, c);
    } else if (m == "spring") {
        for (int i = 0; i < 3; ++i)
            Piece(object, PrimitiveType::Cylinder, {0, -0.25f - 0.08f * i, 0}, {0.26f, 0.025f, 0.26f},
                  i % 2 ? dark : c);
    } else if (m == "wheel") {
        auto& hub = Piece(object, PrimitiveType::Box, {0, -0.22f, 0}, {0.1f, 0.1f, 0.1f}, dark);
        // The 90 degree turn about Z lays the cylinder's axis along X, across the direction the
        // runner faces, so the tyre can roll forwards.
        auto& tyre = Piece(object, PrimitiveType::Cylinder, {0, -0.22f, 0}, {0.42f, 0.09f, 0.42f}, c, {0, 0, 90});
        (void)hub;
        // The spinning part: a pivot, so the tyre's own tilt stays put.
        auto& pivot = GameObject::Create("Spin", &object.transform());
        // The pivot has to reach the tyre's centre before the tyre becomes its child; moved
        // afterwards, it would carry the tyre away from the hub.
        pivot.transform().SetLocalPosition(tyre.transform().LocalPosition());
        tyre.SetParent(&pivot.transform(), true);
        Piece(pivot, PrimitiveType::Box, {0, 0, 0}, {0.11f, 0.36f, 0.05f}, dark);
        *wheel = &pivot.AddComponent<WheelBehaviour>();
        (*wheel)->_rotationSpeed = 14.0f;
    } else {
        Piece(object, PrimitiveType::Box, {0, 0, 0}, {0.3f, 0.3f, 0.3f}, c);
    }
}

}  // namespace

// Call it once per runner: each call adds a fresh CharacterSkinBehaviour and builds another set of
// skin objects.
CharacterSkinBehaviour& AttachSkinParts(GameObject& runner, const SkinCatalogue& catalogue, bool isPlayer,
                                        Color bodyColor) {
    const bool wasActive = runner.ActiveSelf();
    runner.SetActive(false);
    // "Model/Body" wins over "Model", and a new "Model" is made when neither exists. The limbs are
    // then looked up, or created, below whichever was chosen.
    platform::Transform* model = runner.transform().Find("Model/Body");
    if (!model) model = runner.transform().Find("Model");
    if (!model) model = &GameObject::Create("Model", &runner.transform()).transform();

    auto& skin = runner.AddComponent<CharacterSkinBehaviour>();
    PaintedTextureBehaviour* painted = isPlayer ? &runner.AddComponent<PaintedTextureBehaviour>() : nullptr;
    // White with zero alpha: on the transparent patch material it shows nothing until a painting
    // takes its place. The patches of this runner share the one texture.
    auto defaultTexture = std::make_shared<platform::Texture2D>(4, 4, platform::Color32{255, 255, 255, 0});
    defaultTexture->SetName("Unpainted");

    for (BodyPartType part : BodyParts) {
        const std::string name(BodyPartName(part));
        platform::Transform* limbTransform = model->Find(name);
        if (!limbTransform) {
            auto& limb = GameObject::Create(name, model);
            limb.transform().SetLocalPosition(LimbAnchor(part));
            limbTransform = &limb.transform();
        }

        // The limb's own primitive ("<Limb>Mesh", hanging from the joint) is the default object;
        // skin parts sit where it sits.
        GameObject* defaults = nullptr;
        Vector3 anchor;
        if (platform::Transform* mesh = limbTransform->Find(name + "Mesh")) {
            defaults = &mesh->gameObject();
            anchor = mesh->LocalPosition();
        } else {
            defaults = &GameObject::Create("Default", limbTransform);
            const bool head = part == BodyPartType::Head;
            Piece(*defaults, head ? PrimitiveType::Sphere : PrimitiveType::Capsule, {},
                  head ? Vector3(0.45f, 0.45f, 0.45f) : Vector3(0.2f, 0.25f, 0.2f), bodyColor);
        }
        skin._defaultSkinPartDictionary[part] = defaults;
        auto& skinAnchor = GameObject::Create("Skins", limbTransform);
        skinAnchor.transform().SetLocalPosition(anchor);

        for (const SkinCatalogueEntry& entry : catalogue.entries) {
            if (!entry.data || entry.data->PartType != part) continue;
            auto& object = GameObject::Create("Skin_" + entry.data->Name, &skinAnchor.transform());
            // A skin part replaces the default object: it carries the limb's own form too.
            if (auto* own = defaults->GetComponent<MeshRenderer>(); own && defaults != &object) {
                // Only scale and rotation are copied, because the "Skins" anchor already stands at
                // the mesh's local position. The material is the limb's shared one, so the base
                // looks like the default object.
                auto& base = GameObject::Create("Base", &object.transform());
                base.transform().SetLocalScale(defaults->transform().LocalScale());
                base.transform().SetLocalRotation(defaults->transform().LocalRotation());
                base.AddComponent<MeshRenderer>(own->mesh(), own->sharedMaterial());
            }
            WheelBehaviour* wheel = nullptr;
            BuildLook(object, entry, part, &wheel);
            object.SetActive(false);
            skin._skinParts.push_back(SkinPart{entry.data, object});
            // The catalogue's wheel flag and the "wheel" model name are separate: a flagged entry
            // with another model is listed as a wheel object but brings no WheelBehaviour. The two
            // lists can therefore differ in length and must not be matched by index.
            if (entry.wheel) {
                skin._wheelObjects.emplace_back(&object);
                if (wheel) skin._wheelBehaviours.emplace_back(wheel);
            }
        }

        // The patch hangs from the anchor beside the skin objects, so switching those leaves it as
        // it is. Its distance clears the fallback head: a sphere 0.45 wide ends 0.225 in front of
        // its centre, and the patch stands at 0.26.
        if (painted) {
            // Faces the runner's front (+Z), where the preparing camera stands.
            auto& patch = Piece(skinAnchor, PrimitiveType::Quad, {0, 0, part == BodyPartType::Head ? 0.26f : 0.16f},
                                part == BodyPartType::Head ? Vector3(0.42f, 0.42f, 1) : Vector3(0.3f, 0.3f, 1),
                                Color::white(), {0, 180, 0});
            patch.SetName("Painted");
            auto& r = *patch.GetComponent<MeshRenderer>();
            r.material().mainTexture = defaultTexture;
            r.material().transparent = true;
            r.material().unlit = true;
            painted->_paintedTextureDictionary[part] = r;
        }
    }
    if (painted) {
        painted->_characterSkinBehaviour = skin;
        if (auto* player = runner.GetComponent<PlayerBehaviour>()) player->_paintedTextureBehaviour = painted;
    }
    runner.SetActive(wasActive);
    return skin;
}

}  // namespace game
