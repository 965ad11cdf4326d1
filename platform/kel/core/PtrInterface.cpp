#include <kel/core/PtrInterface.h>

#include <kel/core/Ptr.h>

namespace Kel {

bool VFPtrInterface::enableThreadSafePointers = false;

void PtrInterface::hasNotificationActiveIs(bool active) { flagIs(kNotificationActive, active); }

void PtrInterface::isNondestructingIs(bool nondestructing) {
  Ptr<PtrInterface> const self(this);  // Letting go of it destroys an object that nothing holds.
  flagIs(kNondestructing, nondestructing);
}

void PtrInterface::zeroReferencesIs(bool /*zero*/) {}

void PtrInterface::onLastReference() const noexcept {
  if (dying_ || isNondestructing()) return;
  dying_ = true;
  try {
    const_cast<PtrInterface*>(this)->zeroReferencesIs(true);
  } catch (...) {
    // The reference was dropped by a destructor: there is no caller to tell.
  }
  if (referenceCount() > 0 || isNondestructing()) {
    dying_ = false;
    return;
  }
  delete this;
}

}  // namespace Kel
