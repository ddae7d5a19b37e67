#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A capsule along the object's local Y axis; `height` is the full length including both caps.
class CapsuleCollider : public Collider {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);

protected:
    ShapeData CreateShape(Vector3 scale) const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
};

}  // namespace platform
