// What each class level of a state adapter does when it is built, and when its sync mode changes.
#pragma once

#include <kel/attrlog/Demuxer.h>
#include <selvane/attrlog_out/Levels.h>
#include <selvane/types/Relays.h>

namespace Inventory {

/// Makes the relay of the level `Entity`.
template <class Entity>
auto KelNboAttrLogSaAdapter_Is(Kel::Ptr<Entity> const& entity, AdapterOf<Entity>* adapter) {
  return Kel::makePtr<typename AdapterOf<Entity>::KelNboAttrLogSaAdapter_>(entity, adapter);
}

/// While a record is being applied, a peer that is synchronising begins a transaction on each of
/// the level's containers, and one that is not ends it.
template <class Entity, class Adapter = AdapterOf<Entity>>
void followSyncMode(AdapterOf<Entity>& adapter) {
  auto const* const demuxer = adapter.streamDemuxer();
  if (!demuxer || !demuxer->isOpen() || !adapter.kel_bitSet().isActive()) return;
  bool const begins = adapter.syncMode() == Kel::StreamAdapter::SyncMode::Synchronising;
  forEachOwnRow<Entity>([&]<class Row>(Row const& row) {
    if (!Container<Row>) return;
    adapter.Adapter::handleAttrTransaction(
        row.id, begins ? TransactionType::Begin : TransactionType::End, 0);
  });
}

/// The end of a level's constructor.
template <class Entity>
void startLevel(AdapterOf<Entity>& adapter) {
  // A flow-out that a reactor caused while a lower level was built has no word for this one.
  if (adapter.Kel::StreamAdapter::flowOut()) adapter.doThis();
  followSyncMode<Entity>(adapter);
}

/// `syncModeIs`.
template <class Entity, class BaseAdapter = AdapterOf<BaseOf<Entity>>>
void changeSyncMode(AdapterOf<Entity>& adapter, Kel::StreamAdapter::SyncMode mode) {
  adapter.BaseAdapter::syncModeIs(mode);
  followSyncMode<Entity>(adapter);
}

}  // namespace Inventory
