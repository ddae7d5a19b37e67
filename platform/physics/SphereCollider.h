#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A sphere; non-uniform scale uses the largest axis.
class SphereCollider : public Collider {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    ShapeData CreateShape(Vector3 scale) const override;

private:
    float _radius = 0.5f;
};

}  // namespace platform
