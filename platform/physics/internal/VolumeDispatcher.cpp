/*
 * Sorts Bullet's overlapping pairs during a collision pass: solid pairs take the default path,
 * while each pair with a trigger is also recorded with its contact state for later reading.
 */
#include "platform/physics/internal/VolumeDispatcher.h"

#include "platform/physics/internal/VolumeOverlap.h"

namespace platform::internal {

namespace {

bool IsTrigger(const btCollisionObject& o) { return !o.hasContactResponse(); }

}  // namespace

VolumeDispatcher::VolumeDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback(&VolumeDispatcher::NearCallback);
}

void VolumeDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                                 btDispatcher* dispatcher) {
    // Must precede the base call, which runs NearCallback on the pairs and so refills the list;
    // otherwise entries from the last pass would remain.
    _volumePairs.clear();
    btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
}

void VolumeDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                    const btDispatcherInfo& info) {
    // The cast holds because the constructor installs this callback on its own dispatcher, which
    // Bullet passes back here.
    auto& self = static_cast<VolumeDispatcher&>(dispatcher);
    auto& a = *static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto& b = *static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!IsTrigger(a) && !IsTrigger(b)) {
        defaultNearCallback(pair, dispatcher, info);
        return;
    }
    Contact contact = Contact::Manifold;
    // Shape support is checked first, so an unsupported pair stays Manifold even when both sides
    // sleep.
    if (!HasVolumeOverlap(a, b))
        defaultNearCallback(pair, dispatcher, info);
    else if (!dispatcher.needsCollision(&a, &b))
        contact = Contact::Unchanged;
    else
        contact = VolumeOverlap(a, b) ? Contact::Overlapping : Contact::Apart;
    self._volumePairs.push_back({&pair, contact});
}

}  // namespace platform::internal
