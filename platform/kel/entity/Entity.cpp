/*
 * Manages how an entity is tied to its parent, watchers and replicas. At the last reference the
 * notifiees are told while the object is still whole; the destructor then cuts what links remain,
 * telling no notifiee.
 */
#include <kel/entity/Entity.h>

#include <kel/entity/ChangeWalk.h>

namespace Kel {

Entity::~Entity() { severLinks(); }

// Runs twice for a Dir, whose own destructor calls it first, so it must cope with links already
// cut.
void Entity::severLinks() noexcept {
  if (adapters_) dropStateAdapters();  // Those that did not hear `onZeroReferences`.
  adapters_ = nullptr;
  notifiees_.members_.clear();
  notifiees_.size_ = 0;
  ++notifiees_.version_;
  while (WeakLink* const link = weakLinks_.front()) link->sever();
}

void Entity::zeroReferencesIs(bool /*zero*/) {
  // The walk's temporary reference cannot start a second death, as onLastReference has already set
  // dying_.
  walkNotifiees(*this, kZeroReferencesId, [](auto& notifiee) { notifiee.onZeroReferences(); });
}

void Entity::parentIs(Ptr<Entity> const& parent) {
  if (parent == parent_.get()) return;
  // Starts at the new parent itself, and throws before anything has changed.
  for (Entity* ancestor = parent.get(); ancestor; ancestor = ancestor->parent_.get()) {
    if (ancestor == this) throwRangeException(name().str() + " cannot be its own ancestor");
  }
  // Read before the reset, because isOwnedChild looks at the old parent.
  bool const leavesOwner = isOwnedChild();
  parent_.reset(parent.get());
  if (leavesOwner && adapters_) dropStateAdapters();
}

String8 Entity::attributeString(AttributeId id) const {
  switch (id) {
    case kFwkKeyId:
      return "fwkKey";
    case kZeroReferencesId:
      return "zeroReferences";
    case kIsNondestructingId:
      return "isNondestructing";
    case kNameId:
      return "name";
    case kHasAttrLogInterfaceId:
      return "kelHasAttrLogInterface";
    default:
      return {};
  }
}

bool Entity::kelHasAttrLogInterface() const { return false; }

bool Entity::hasSameConstructorArguments(Entity const& /*other*/) const { return true; }

}  // namespace Kel
