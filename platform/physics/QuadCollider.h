#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A flat two-sided quad of `size` in the object's local XY plane around the centre: the collider of a
// paintable canvas. Ray hits report textureCoord (0,0) at the local (-x, -y) corner, (1,1) at (+x, +y).
// It never moves as a dynamic body.
class QuadCollider : public Collider {
public:
    Vector2 Size() const { return _size; }
    void SetSize(Vector2 size);
    // Texture coordinate of a point in the collider's unscaled local space.
    Vector2 TextureCoordAt(Vector3 localPoint) const;

protected:
    ShapeData CreateShape(Vector3 scale) const override;
    bool CanBeDynamic() const override { return false; }

private:
    Vector2 _size = Vector2::one();
};

}  // namespace platform
