// How an entity finds its state adapters. Those that listen are the reactors behind the first
// notifiees of its list. A connection has to reach the others too, and goes by `adapters_`.
#include <kel/attrlog/Demuxer.h>
#include <kel/attrlog/Exceptions.h>
#include <kel/attrlog/Sender.h>
#include <kel/attrlog/StateAdapter.h>
#include <kel/type/KelType.h>

namespace Kel {
namespace {

using NboAttrLog::Demuxer;
using NboAttrLog::Out;
using StateAdapter = Entity::KelNboAttrLogSa;

// Null if the notifiee listens for anything else.
StateAdapter* adapterBehind(PtrInterface::NotifieeConst const& notifiee) {
  PtrInterface::NotifieeConst* const reactor = notifiee.kelRawReactor();
  return reactor && reactor->isStreamAdapter() ? static_cast<StateAdapter*>(reactor) : nullptr;
}

// False also for an adapter whose output was set to null, as `shutDown` does.
bool isOnOpenConnection(StateAdapter const& adapter) {
  return adapter.nboAttrLogOut() && adapter.nboAttrLogOut()->in()->isOpen();
}

}  // namespace

// Compares outputs by address, and asks neither whether the connection is open nor whether the
// adapter is still in its table.
Ptr<StateAdapter> Entity::stateAdapterOn(Out const& out) const noexcept {
  for (StreamAdapter* adapter = adapters_; adapter; adapter = adapter->nextOfEntity_) {
    if (adapter->nboAttrLogOut() == &out) return static_cast<StateAdapter*>(adapter);
  }
  return nullptr;
}

Ptr<StateAdapter const> Entity::kelNboAttrLogSa(Ptr<Out const> const& out) const {
  return const_cast<Entity*>(this)->kelNboAttrLogSa(out);
}

// With a null `out`, the first listening adapter with a unified id on an open connection is taken.
// Otherwise a listener on `out` itself is sought, or one whose id leads to this entity in the
// table of `out`. If a listener elsewhere has id 7 and `out` binds 7 to this entity, the adapter
// bound there is returned, though it may not listen itself.
Ptr<StateAdapter> Entity::kelNboAttrLogSa(Ptr<Out const> const& out) {
  for (auto const& notifiee : notifiees_) {
    StateAdapter* const adapter = adapterBehind(notifiee);
    if (!adapter) continue;
    if (adapter->nboAttrLogOut() == out) return adapter;
    if (!out) {
      if (adapter->hasUnifiedEntityId() && isOnOpenConnection(*adapter)) return adapter;
      continue;
    }
    Demuxer const* const demuxer = out->demuxer();
    if (!demuxer) return nullptr;
    if (!adapter->entityId().isOdd()) continue;
    StreamAdapter* const sameId = demuxer->reactor(adapter->entityId());
    // The same number may stand for another entity on that connection, so the id alone proves
    // nothing.
    if (sameId && sameId->kelNotifierEntity() == this) return static_cast<StateAdapter*>(sameId);
  }
  return nullptr;
}

Ptr<StateAdapter> Entity::kelNboAttrLogSaForMsgChannel(Ptr<StateAdapter> const& given) const {
  auto const* const channel = validPtr(given)->msgChannel();
  for (auto const& notifiee : notifiees_) {
    StateAdapter* const adapter = adapterBehind(notifiee);
    if (!adapter || given == adapter) continue;
    if (!adapter->entityId().isOdd() || !isOnOpenConnection(*adapter)) continue;
    if (adapter->msgChannel() == channel) return adapter;
    // List order decides: without a channel, a unified adapter that has one is returned before a
    // later adapter that has none.
    if (!channel && adapter->hasUnifiedEntityId()) return adapter;
  }
  return nullptr;
}

Ptr<StateAdapter> Entity::kelNboAttrLogSaIs(Kel_BitSet /*flags*/, unsigned /*syncMode*/,
                                            Ptr<Out> const& /*out*/, PtrInterface* /*msgChannel*/) {
  throwRangeException("a " + fwkType()->name().str() + " cannot be replicated");
}

Ptr<StateAdapter> Entity::kelNboAttrLogSaDel(Ptr<Out const> const& out) {
  Demuxer* const demuxer = out ? out->demuxer() : nullptr;
  if (!demuxer) return nullptr;
  Ptr<StateAdapter> adapter = kelNboAttrLogSa(out);
  // The first search sees only listeners, or ids that they share, so an adapter that does not
  // listen is found here.
  if (!adapter) adapter = stateAdapterOn(*out);
  // Removal goes by id, so the adapter must be the one bound under it; otherwise another's binding
  // would be taken out. An adapter that is not in the table is returned as it is.
  if (adapter && demuxer->binding(*adapter)) {
    demuxer->reactorDel(adapter->entityId());
  }
  return adapter;
}

std::uint64_t Entity::entityId(Ptr<Out const> const& out, bool /*isConstructorArgument*/,
                               bool mayAnnounce, bool holdWeakly) {
  Demuxer* const demuxer = validPtr(out)->demuxer();
  // Zero stands for no id: a closed connection announces nothing more.
  if (!demuxer || !demuxer->isOpen()) return 0;
  return demuxer->sender().idOf(*this, mayAnnounce, holdWeakly).value();
}

void Entity::dropStateAdapters() {
  // An adapter may hold the last reference to this entity, which has to outlive the loop.
  Ptr<Entity> const self(this);
  auto const nextMounted = [this]() -> StreamAdapter* {
    for (StreamAdapter* adapter = adapters_; adapter; adapter = adapter->nextOfEntity_) {
      if (adapter->nboAttrLogOut()) return adapter;
    }
    return nullptr;
  };
  // Each removal changes the list, and a snapshot might fail for lack of memory.
  while (StreamAdapter* const adapter = nextMounted()) adapter->doRemountSelf(nullptr);
}

EntityId Demuxer::idElsewhere(StreamAdapter const& adapter) const noexcept {
  Entity const* const entity = adapter.kelNotifierEntity();
  if (!entity) return {};
  for (StreamAdapter const* other = entity->adapters_; other; other = other->nextOfEntity_) {
    // Free means valid and absent from this connection's table. If the others have 5 and 9, and 5
    // is taken here, 9 is returned.
    if (other != &adapter && isFree(other->entityId())) return other->entityId();
  }
  EntityId const offered = MsgChannel::DeserializingEidAnchor::idFor(*entity);
  return isFree(offered) ? offered : EntityId();
}

}  // namespace Kel
