#include <kel/entity/Notifiee.h>

namespace Kel {

void PtrInterface::NotifieeConst::hasNotificationActiveIs(bool active) {
  if (active == hasNotificationActive()) return;
  PtrInterface::hasNotificationActiveIs(active);
  if (!active) {
    flags_.bitIs(Kel_BitSet::WasRegistered, registered_);
    isRegisteredNotifieeIs(false);
  } else if (flags_.bit(Kel_BitSet::WasRegistered)) {
    isRegisteredNotifieeIs(true);
  }
}

void PtrInterface::NotifieeConst::isRegisteredNotifieeIs(bool registered) const {
  if (registered == registered_) return;
  registered_ = registered;
  auto& self = const_cast<NotifieeConst&>(*this);
  if (registered) {
    self.joinList();
  } else {
    self.leaveList();
  }
}

void PtrInterface::NotifieeConst::kelDoZombieReactors(bool zombie) {
  if (zombie == kelMarkedForDeletion()) return;
  if (rawNotifier()) hasNotificationActiveIs(!zombie);
  kelMarkedForDeletionIs(zombie);
}

String8 PtrInterface::NotifieeConst::name() const {
  return rawNotifier() ? rawNotifier()->name() : Name();
}

void PtrInterface::NotifieeConst::notifierIs(Ptr<PtrInterface const> const& notifier) {
  rawNotifierIs(dynamic_cast<Entity const*>(notifier.get()));
}

void PtrInterface::NotifieeConst::rawNotifierIs(Entity const* notifier) {
  if (notifier == rawNotifier()) return;
  auto const old = Ptr<Entity>::adopt(weak_ ? nullptr : rawNotifier());  // It is let go last.
  leaveList();
  notifier_.reset(const_cast<Entity*>(notifier));
  if (notifier && !weak_) notifier->referenceInc();
  if (registered_) joinList();
}

void PtrInterface::NotifieeConst::isWeakReferenceIs(bool weak) noexcept {
  if (weak == weak_) return;
  weak_ = weak;
  if (!rawNotifier()) return;
  if (weak) {
    rawNotifier()->referenceDec();
  } else {
    rawNotifier()->referenceInc();
  }
}

void PtrInterface::NotifieeConst::joinList() {
  if (!rawNotifier() || listening_ != Listening::Directly) return;
  NotifieeList& list = rawNotifier()->notifiees_;
  // State adapters go first, so that a change is on the wire before a reactor can make another.
  if (auto const reactor = kelReactor(); reactor && reactor->isStreamAdapter()) {
    list.members_.pushFront(*this);
  } else {
    list.members_.pushBack(*this);
  }
  ++list.size_;
  ++list.version_;
}

void PtrInterface::NotifieeConst::leaveList() noexcept {
  if (!isLinked()) return;
  unlink();
  NotifieeList& list = rawNotifier()->notifiees_;
  --list.size_;
  ++list.version_;
}

void PtrInterface::NotifieeConst::leaveNotifier() noexcept {
  leaveList();
  isWeakReferenceIs(true);
}

}  // namespace Kel
