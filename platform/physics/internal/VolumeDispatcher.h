#pragma once

#include <vector>

#include <btBulletCollisionCommon.h>

namespace platform::internal {

// Bullet's dispatcher, except for the pairs with a trigger volume: where the two shapes allow an
// exact overlap test (VolumeOverlap) they get that instead of a contact manifold. A trigger only
// needs to know whether it overlaps the other side at this step, and Bullet's contacts (GJK and
// EPA for a runner's capsule in a box) cost as much as the rest of the runner's step. Each
// collision pass lists the trigger pairs in the pair cache's order, as the pass met them.
class VolumeDispatcher : public btCollisionDispatcher {
public:
    explicit VolumeDispatcher(btCollisionConfiguration* config);

    enum class Contact {
        Apart,
        Overlapping,
        Unchanged,  // neither side is awake, so nothing was tested: as at the last step
        Manifold,   // shapes without an exact test: Bullet's contacts are in the pair's algorithm
    };
    struct VolumePair {
        btBroadphasePair* pair;
        Contact contact;
    };
    // The trigger pairs of the last collision pass; valid until the pair cache changes.
    const std::vector<VolumePair>& VolumePairs() const { return _volumePairs; }

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

    std::vector<VolumePair> _volumePairs;
};

}  // namespace platform::internal
