/*
 * Teaches the prefab loader to build physics components by registering one factory per type name
 * with ComponentRegistry. A factory first checks the prefab's keys, then adds the component to the
 * object and passes each field, or its default, to a setter. The four plain colliders share
 * ReadCollider for their common fields, while CharacterMover and RigidBody read theirs themselves.
 */
#include "platform/physics/PhysicsComponents.h"

#include <initializer_list>
#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/QuadCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

namespace platform {

namespace {

// A misspelt field would silently fall back to its default: refuse it instead.
void CheckFields(const PrefabFields& f, std::initializer_list<std::string_view> known) {
    // The keys "type" and "enabled" are accepted for every component, so the factories leave them
    // out of their lists. A key "raduis" on a SphereCollider fails with "is not a field of
    // SphereCollider".
    for (const std::string& key : f.Keys()) {
        if (key == "type" || key == "enabled") continue;
        bool found = false;
        for (auto k : known) found = found || k == key;
        if (!found) f.Fail(key, "is not a field of " + f.GetString("type"));
    }
}

// Called after the shape's own fields are set, so a collider's enabled state is applied last.
void ReadCollider(Collider& c, const PrefabFields& f) {
    c.SetCenter(f.GetVector3("center", Vector3::zero()));
    c.SetIsTrigger(f.GetBool("isTrigger", false));
    c.SetEnabled(f.GetBool("enabled", true));
}

}  // namespace

void RegisterPhysicsComponents() {
    ComponentRegistry::Register("BoxCollider", [](GameObject& go, const PrefabFields& f) {
        CheckFields(f, {"center", "isTrigger", "size"});
        auto& c = go.AddComponent<BoxCollider>();
        c.SetSize(f.GetVector3("size", Vector3::one()));
        ReadCollider(c, f);
    });
    ComponentRegistry::Register("SphereCollider", [](GameObject& go, const PrefabFields& f) {
        CheckFields(f, {"center", "isTrigger", "radius"});
        auto& c = go.AddComponent<SphereCollider>();
        c.SetRadius(f.GetFloat("radius", 0.5f));
        ReadCollider(c, f);
    });
    ComponentRegistry::Register("CapsuleCollider", [](GameObject& go, const PrefabFields& f) {
        CheckFields(f, {"center", "isTrigger", "radius", "height"});
        auto& c = go.AddComponent<CapsuleCollider>();
        c.SetRadius(f.GetFloat("radius", 0.5f));
        c.SetHeight(f.GetFloat("height", 2.0f));
        ReadCollider(c, f);
    });
    ComponentRegistry::Register("QuadCollider", [](GameObject& go, const PrefabFields& f) {
        CheckFields(f, {"center", "isTrigger", "size"});
        auto& c = go.AddComponent<QuadCollider>();
        // A quad is flat, so its size has two components where a box has three.
        c.SetSize(f.GetVector2("size", Vector2::one()));
        ReadCollider(c, f);
    });
    ComponentRegistry::Register("CharacterMover", [](GameObject& go, const PrefabFields& f) {
        // There is no "isTrigger" here, so a prefab that sets it on a mover is refused; that is
        // also why ReadCollider is not used.
        CheckFields(f, {"center", "radius", "height", "skinWidth"});
        auto& c = go.AddComponent<CharacterMover>();
        c.SetRadius(f.GetFloat("radius", 0.5f));
        c.SetHeight(f.GetFloat("height", 2.0f));
        c.SetSkinWidth(f.GetFloat("skinWidth", 0.02f));
        c.SetCenter(f.GetVector3("center", Vector3::zero()));
        c.SetEnabled(f.GetBool("enabled", true));
    });
    ComponentRegistry::Register("RigidBody", [](GameObject& go, const PrefabFields& f) {
        CheckFields(f, {"mass", "useGravity", "isKinematic"});
        auto& rb = go.AddComponent<RigidBody>();
        // These defaults equal RigidBody's initial values, so for an omitted mass, useGravity or
        // isKinematic the setter returns early without a rebuild. A default changed in one place
        // must change in the other.
        rb.SetMass(f.GetFloat("mass", 1.0f));
        rb.SetUseGravity(f.GetBool("useGravity", true));
        rb.SetIsKinematic(f.GetBool("isKinematic", false));
        rb.SetEnabled(f.GetBool("enabled", true));
    });
}

}  // namespace platform
