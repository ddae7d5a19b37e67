/*
 * Lists a billboard in RenderRegistry from activation until deactivation, or destruction at the
 * latest.
 */
#include "platform/render/Billboard.h"

namespace platform {

Billboard::~Billboard() { RenderRegistry::Billboards().Remove(this); }
void Billboard::OnActivated() { RenderRegistry::Billboards().Add(this); }
void Billboard::OnDeactivated() { RenderRegistry::Billboards().Remove(this); }

}  // namespace platform
