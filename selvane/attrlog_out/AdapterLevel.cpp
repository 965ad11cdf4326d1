#include <selvane/attrlog_out/AdapterLevel.h>

#include <kel/attrlog/Demuxer.h>
#include <kel/core/FirstError.h>
#include <selvane/attrlog_out/Flush.h>
#include <selvane/types/Relays.h>

namespace Inventory {

template <class Entity, class Below>
void AdapterLevel<Entity, Below>::startLevel(Kel::Ptr<Entity> const& entity) {
  using Relay = typename AdapterOf<Entity>::KelNboAttrLogSaAdapter_;
  this->relayIs(Relay::KelNboAttrLogSaAdapter_Is(entity, &this->self()));
  // A flow-out that a reactor caused while a lower level was built has no word for this one.
  if (this->Kel::StreamAdapter::flowOut()) this->doThis();
  // The transactions are filed under the id, and what reactors change meanwhile is written with it.
  if (this->kel_bitSet().isActive()) this->doAssignEntityId();
  Kel::FirstError notifications;
  followSyncMode(notifications);
  notifications.rethrow();
}

template <class Entity, class Below>
void AdapterLevel<Entity, Below>::syncModeIs(Kel::StreamAdapter::SyncMode mode) {
  Kel::Ptr<StateAdapter> const held(this);  // A reactor to a stale member's deletion may drop it.
  Kel::FirstError error;  // This level ends its containers whatever a lower one threw.
  error.take([&] { Below::syncModeIs(mode); });
  Kel::FirstError notifications;  // What reactors throw does not stop the entry.
  error.take([&] {
    try {
      followSyncMode(notifications);
    } catch (...) {
      // The level's own work has failed, so the entry is not to be made synchronised.
      auto* const demuxer = this->streamDemuxer();
      if (auto* const binding = demuxer ? demuxer->binding(*this) : nullptr) {
        binding->syncFailed = true;
      }
      throw;
    }
  });
  error.take([&] { notifications.rethrow(); });
  error.rethrow();
}

// While a record is being applied, a peer that is synchronising begins a transaction on each of the
// level's containers, and one that is not ends it. Each is ended whatever a reactor throws at
// another, as separate end markers would be. What reactors throw waits in `notifications`, and
// what this level throws is its own failure.
template <class Entity, class Below>
void AdapterLevel<Entity, Below>::followSyncMode(Kel::FirstError& notifications) {
  auto const* const demuxer = this->streamDemuxer();
  if (!demuxer || !demuxer->isOpen() || !this->kel_bitSet().isActive()) return;
  bool const begins = this->syncMode() == Kel::StreamAdapter::SyncMode::Synchronising;
  Kel::FirstError error;
  forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
    if (!Container<Row>) return;
    error.take([&] {
      if (begins) {
        this->applyMarker(row.id, TransactionType::Begin, notifications);
      } else {
        endAsItsMarkerWould(row.id, notifications);
      }
    });
  });
  error.rethrow();
}

// The mode is not to be echoed, but what reactors change while the stale members are deleted is
// theirs. So it is sent as after the peer's own end marker.
template <class Entity, class Below>
void AdapterLevel<Entity, Below>::endAsItsMarkerWould(Kel::AttributeId id,
                                                      Kel::FirstError& notifications) {
  auto* const demuxer = this->streamDemuxer();
  if (!demuxer || !demuxer->isOpen()) return;  // A reactor has ended the connection.
  Kel::BitAnchor const reactorsAreHeard(this->kel_bitSet(), Kel_BitSet::ChangingSyncMode, false);
  demuxer->flowInIs(this->entityId()).aidIs(id);
  try {
    this->applyMarker(id, TransactionType::End, notifications);
  } catch (...) {
    // One that is left ending would silence the writers.
    if (auto* const still = this->streamDemuxer()) still->flowInDel(this->entityId());
    throw;
  }
}

template <class Entity, class Below>
Kel::AttributeId AdapterLevel<Entity, Below>::handleAttrFlowOut(Kel::AttributeId start) {
  return flush<Entity, Below>(this->self(), start);
}

template <class Entity, class Below>
void AdapterLevel<Entity, Below>::freeResyncState(
    Kel::Ptr<Kel::NboAttrLog::FlowOut> const& flowOut) {
  forgetSweep<Entity>(flowOut);
}

template <class Entity, class Below>
void AdapterLevel<Entity, Below>::kelInstantiateSerialize() {
  announceChildren<Entity>(this->self());
}

template <class Entity, class Below>
void AdapterLevel<Entity, Below>::doSerializeOrphan() {
  writeOrphan<Entity>(this->self());
}

template <class Entity, class Below>
Kel::Ptr<Kel::NboAttrLog::FlowOut> AdapterLevel<Entity, Below>::flowOutIs(
    Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::ConnectDesc const& desc, bool flag,
    Kel::AttributeId start) {
  return Kel::makePtr<typename AdapterOf<Entity>::FlowOut>(out, this, desc, flag, start);
}

template <class Entity, class Below>
void AdapterLevel<Entity, Below>::doNotification(Kel::AttributeId id, void* key) {
  writeByNumber<Entity>(this->self(), id, key);
}

template <class Entity, class Below>
void AdapterLevel<Entity, Below>::doRemountSelf(Kel::Ptr<Kel::NboAttrLog::Out> const& out) {
  remount<Entity>(this->self(), out);
}

template class AdapterLevel<SelvaneCardBase, Relayed<StateAdapter>>;
template class AdapterLevel<FpgaPin, Relayed<StateAdapter>>;
template class AdapterLevel<SelvaneSlaveCard, AdapterOf<SelvaneCardBase>>;
template class AdapterLevel<SelvanePcieLinecard, AdapterOf<SelvaneSlaveCard>>;
template class AdapterLevel<SelvanePcieFabriccard, AdapterOf<SelvaneSlaveCard>>;
template class AdapterLevel<SelvaneSupervisor, AdapterOf<SelvaneCardBase>>;

}  // namespace Inventory
