#pragma once

#include <vector>

#include "platform/math/Math.h"

namespace platform {

class GameObject;

// Position, rotation and scale of a GameObject relative to its parent, and the hierarchy links.
// Children are owned by their GameObject; the transform keeps the order.
class Transform {
public:
    explicit Transform(GameObject& owner) : _gameObject(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *_gameObject; }
    Transform* Parent() const { return _parent; }
    Transform* Root();
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return _children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Finds a descendant by a "/"-separated path of child names.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p);
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion q);
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s);
    Vector3 LocalEulerAngles() const { return _localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 Position() const { return _parent ? LocalToWorldMatrix().GetPosition() : _localPosition; }
    void SetPosition(Vector3 p);
    Quaternion Rotation() const {
        return !_parent ? _localRotation : _rotationDirty ? SettleRotation() : _worldRotation;
    }
    void SetRotation(Quaternion q);
    Vector3 EulerAngles() const { return Rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 LossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 Forward() const { return Rotation() * Vector3::forward(); }
    Vector3 Right() const { return Rotation() * Vector3::right(); }
    Vector3 Up() const { return Rotation() * Vector3::up(); }

    const Matrix4x4& LocalToWorldMatrix() const;
    const Matrix4x4& WorldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 p) const { return LocalToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return WorldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(Rotation()) * d; }
    void Translate(Vector3 delta) { SetPosition(Position() + delta); }
    void Rotate(Vector3 eulerDeg) { SetLocalRotation(_localRotation * Quaternion::Euler(eulerDeg)); }
    void LookAt(Vector3 worldPoint, Vector3 up = Vector3::up());

    // Bumped on every change of this transform or an ancestor; lets mirrors (physics, rendering)
    // notice moves cheaply.
    uint64_t Version() const {
        // Reading the version settles the matrix, so a later move of an ancestor bumps it again
        // (MarkDirty stops at transforms that are still dirty).
        if (_worldDirty) LocalToWorldMatrix();
        return _version;
    }

private:
    friend class GameObject;
    void MarkDirty();
    const Quaternion& SettleRotation() const;
    void AttachChild(Transform* child, int index);
    void DetachChild(Transform* child);

    GameObject* _gameObject;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::one();
    // World matrix, its inverse and the world rotation, each worked out when first read after a
    // change. Each is settled from the root down, so a dirty one has only dirty ones below it.
    mutable Matrix4x4 _world;
    mutable Matrix4x4 _worldInverse;
    mutable Quaternion _worldRotation;
    mutable bool _worldDirty = true;
    mutable bool _inverseDirty = true;
    mutable bool _rotationDirty = true;
    mutable uint64_t _version = 1;
};

}  // namespace platform
