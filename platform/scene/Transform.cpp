/*
 * Keeps parent and child links in step and works out world matrices and rotations lazily. Setters
 * write local values and call MarkDirty, which flags the transform and its settled descendants;
 * the next read climbs through the unsettled ancestors and fills the caches on the way back down.
 * World setters first convert into the parent's space. Attaching, detaching or reordering children
 * also bumps SceneShape, so caches built on the hierarchy know to recompute.
 */
#include "platform/scene/Transform.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/SceneShape.h"

namespace platform {

namespace {
// One counter serves all transforms; the first value handed out is 2, which differs from the 1 a
// new transform starts with.
uint64_t NextVersion() {
    static uint64_t counter = 1;
    return ++counter;
}
}  // namespace

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (_parent) {
        auto& s = _parent->_children;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    return _gameObject->RootIndex();
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) {
        _gameObject->SetRootIndex(index);
        return;
    }
    SceneShape::Changed();
    auto& s = _parent->_children;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal: of three siblings two remain, so an index of 5 becomes 2, the
    // end.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// An empty path gives this transform itself. Among children with equal names the first in order is
// followed, without backtracking if the rest of the path fails below it.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->_children)
            if (c->_gameObject->Name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetLocalPosition(Vector3 p) {
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
    _localRotation = q.normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    _localScale = s;
    MarkDirty();
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
    if (_worldDirty) {
        Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
        // Recursing into the parent settles the ancestors first, which keeps the rule MarkDirty
        // relies on.
        _world = _parent ? _parent->LocalToWorldMatrix() * local : local;
        _worldDirty = false;
    }
    return _world;
}

const Matrix4x4& Transform::WorldToLocalMatrix() const {
    if (_inverseDirty) {
        _worldInverse = LocalToWorldMatrix().inverse();
        _inverseDirty = false;
    }
    return _worldInverse;
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p); }

// Needs a parent: Rotation() answers for a root from the local value and never comes here.
const Quaternion& Transform::SettleRotation() const {
    _worldRotation = (_parent->Rotation() * _localRotation).normalized();
    _rotationDirty = false;
    return _worldRotation;
}

void Transform::SetRotation(Quaternion q) {
    // Takes the parent's turn out of the wanted one: 120 degrees about an axis under a parent at
    // 90 about the same axis leaves 30 local.
    SetLocalRotation(_parent ? Quaternion::Inverse(_parent->Rotation()) * q : q);
}

// Multiplies scales axis by axis and ignores rotations in between, so under a rotated, unevenly
// scaled parent it is only an approximation.
Vector3 Transform::LossyScale() const {
    Vector3 s = _localScale;
    for (Transform* p = _parent; p; p = p->_parent) s = Vector3::Scale(s, p->_localScale);
    return s;
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 up) {
    Vector3 d = worldPoint - Position();
    // A squared length of 1e-12 is a distance of 1e-6; at or below that there is no usable
    // direction and the rotation stays.
    if (d.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(d, up));
}

void Transform::MarkDirty() {
    _worldDirty = true;
    // The loop below need not test this flag: computing the inverse settles the matrix first, so a
    // clean inverse implies a clean matrix.
    _inverseDirty = true;
    _rotationDirty = true;
    _version = NextVersion();
    // A dirty transform's descendants are all dirty too: matrices and rotations are only ever
    // settled from the root down, so a child dirty in both has nothing below it left to mark.
    for (Transform* c : _children)
        if (!c->_worldDirty || !c->_rotationDirty) c->MarkDirty();
}

// A negative or too large index appends. The child must already be out of its former parent's
// list, which is not touched here. Its local values stay, so its world pose now follows this
// parent.
void Transform::AttachChild(Transform* child, int index) {
    SceneShape::Changed();
    child->_parent = this;
    if (index < 0 || index > ChildCount()) index = ChildCount();
    _children.insert(_children.begin() + index, child);
    child->MarkDirty();
}

void Transform::DetachChild(Transform* child) {
    SceneShape::Changed();
    std::erase(_children, child);
    child->_parent = nullptr;
    child->MarkDirty();
}

}  // namespace platform
