#pragma once

#include <cstdint>

#include "platform/physics/Collider.h"

namespace platform {

// Sides of the capsule that touched something during a Move.
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}

// An upright capsule moved by Move(): it sweeps through the world and slides along solid colliders,
// passing through trigger volumes (which it enters). While disabled it takes no part in physics and
// the transform can be placed freely.
class CharacterMover : public Collider {
public:
    CharacterMover();

    float Radius() const { return _radius; }
    void SetRadius(float radius);
    // Full height including both caps.
    float Height() const { return _height; }
    void SetHeight(float height);
    // Gap kept between the capsule and what it touches.
    float SkinWidth() const { return _skinWidth; }
    void SetSkinWidth(float skin) { _skinWidth = skin > 0 ? skin : 0; }

    // Moves by `displacement` (world units), stopping at and sliding along what blocks it. Does
    // nothing while disabled.
    CollisionFlags Move(Vector3 displacement);
    CollisionFlags Flags() const { return _flags; }
    // Whether the last Move touched ground below.
    bool IsGrounded() const { return HasFlag(_flags, CollisionFlags::Below); }

protected:
    ShapeData CreateShape(Vector3 scale) const override;
    bool KeepsUpright() const override { return true; }
    bool IsMover() const override { return true; }

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    float _skinWidth = 0.02f;
    CollisionFlags _flags = CollisionFlags::None;
};

}  // namespace platform
