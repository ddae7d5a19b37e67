#pragma once

class btCollisionObject;

namespace platform::internal {

// Whether two shapes overlap now, by an exact test on the geometry Bullet gives them: a capsule
// is its core segment swept by its radius, a box seen by a capsule is its inner box rounded by
// its margin, and two boxes are plain boxes, as Bullet's box–box test sees them.
bool VolumeOverlap(const btCollisionObject& a, const btCollisionObject& b);
// Whether VolumeOverlap has a test for the two objects' shapes.
bool HasVolumeOverlap(const btCollisionObject& a, const btCollisionObject& b);

}  // namespace platform::internal
