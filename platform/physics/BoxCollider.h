#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// An oriented box of `size` around the centre.
class BoxCollider : public Collider {
public:
    Vector3 Size() const { return _size; }
    void SetSize(Vector3 size);

protected:
    ShapeData CreateShape(Vector3 scale) const override;

private:
    Vector3 _size = Vector3::one();
};

}  // namespace platform
