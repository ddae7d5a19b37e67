#include "platform/physics/internal/VolumeOverlap.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <btBulletCollisionCommon.h>

namespace platform::internal {

namespace {

using Vec = std::array<double, 3>;

Vec ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// `world` in the frame of `pose`.
Vec InFrame(const btTransform& pose, const btVector3& world) { return ToVec(pose.invXform(world)); }

// Squared distance from the segment p + t d, t in [0, 1], to the box |x_i| <= h_i. It is convex and
// piecewise quadratic in t, so its minimum lies at an end, where a coordinate crosses a face
// plane, or at the vertex of the quadratic between two such points.
double SegmentBoxDistanceSquared(const Vec& p, const Vec& d, const Vec& h) {
    auto at = [&](double t) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            double x = p[i] + t * d[i], excess = std::abs(x) - h[i];
            if (excess > 0) sum += excess * excess;
        }
        return sum;
    };
    // The unused places stay past the end of the segment and sort last.
    std::array<double, 8> breaks{0, 1, 2, 2, 2, 2, 2, 2};
    int count = 2;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (double face : {-h[i], h[i]})
            if (double t = (face - p[i]) / d[i]; t > 0 && t < 1) breaks[count++] = t;
    }
    std::sort(breaks.begin(), breaks.end());
    double best = std::min(at(0), at(1));
    for (int k = 0; k + 1 < count; ++k) {
        // Between two breaks each coordinate stays below, inside or above its slab.
        double mid = 0.5 * (breaks[k] + breaks[k + 1]), slope = 0, curve = 0;
        for (int i = 0; i < 3; ++i) {
            double x = p[i] + mid * d[i];
            if (std::abs(x) <= h[i]) continue;
            double face = x > 0 ? h[i] : -h[i];
            slope += d[i] * (p[i] - face);
            curve += d[i] * d[i];
        }
        if (curve == 0) continue;
        double t = -slope / curve;
        if (t > breaks[k] && t < breaks[k + 1]) best = std::min(best, at(t));
    }
    return best;
}

bool CapsuleBox(const btCollisionObject& capsuleObject, const btCollisionObject& boxObject) {
    const auto& capsule = *static_cast<const btCapsuleShape*>(capsuleObject.getCollisionShape());
    const auto& box = *static_cast<const btBoxShape*>(boxObject.getCollisionShape());
    const btTransform& pose = capsuleObject.getWorldTransform();
    btVector3 axis = pose.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
    const btTransform& boxPose = boxObject.getWorldTransform();
    Vec from = InFrame(boxPose, pose.getOrigin() - axis), to = InFrame(boxPose, pose.getOrigin() + axis);
    Vec d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    double reach = static_cast<double>(capsule.getMargin()) + box.getMargin();
    return SegmentBoxDistanceSquared(from, d, ToVec(box.getHalfExtentsWithoutMargin())) < reach * reach;
}

// Separating axes of two boxes: their six face normals and the nine crossings of their edges.
bool BoxBox(const btCollisionObject& aObject, const btCollisionObject& bObject) {
    const btTransform& a = aObject.getWorldTransform();
    const btTransform& b = bObject.getWorldTransform();
    Vec ha = ToVec(static_cast<const btBoxShape*>(aObject.getCollisionShape())->getHalfExtentsWithMargin());
    Vec hb = ToVec(static_cast<const btBoxShape*>(bObject.getCollisionShape())->getHalfExtentsWithMargin());
    // b's axes and centre in a's frame; a hair on |r| keeps near-parallel edge axes from
    // separating what overlaps.
    double r[3][3], abs[3][3];
    btMatrix3x3 rotation = a.getBasis().transposeTimes(b.getBasis());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = rotation[i][j];
            abs[i][j] = std::abs(r[i][j]) + 1e-9;
        }
    Vec t = InFrame(a, b.getOrigin());
    for (int i = 0; i < 3; ++i) {
        double rb = hb[0] * abs[i][0] + hb[1] * abs[i][1] + hb[2] * abs[i][2];
        if (std::abs(t[i]) >= ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        double ra = ha[0] * abs[0][j] + ha[1] * abs[1][j] + ha[2] * abs[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >= ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            double ra = ha[i1] * abs[i2][j] + ha[i2] * abs[i1][j];
            double rb = hb[j1] * abs[i][j2] + hb[j2] * abs[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) >= ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

bool HasVolumeOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    const int sa = a.getCollisionShape()->getShapeType(), sb = b.getCollisionShape()->getShapeType();
    return (sa == BOX_SHAPE_PROXYTYPE && (sb == BOX_SHAPE_PROXYTYPE || sb == CAPSULE_SHAPE_PROXYTYPE)) ||
           (sa == CAPSULE_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE);
}

bool VolumeOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    const int sa = a.getCollisionShape()->getShapeType(), sb = b.getCollisionShape()->getShapeType();
    if (sa == CAPSULE_SHAPE_PROXYTYPE) return CapsuleBox(a, b);
    if (sb == CAPSULE_SHAPE_PROXYTYPE) return CapsuleBox(b, a);
    return BoxBox(a, b);
}

}  // namespace platform::internal
