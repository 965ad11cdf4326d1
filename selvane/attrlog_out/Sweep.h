// How a whole collection is sent, through an output of any capacity.
//
// A sweep writes each member between a begin marker and an end marker, at which the peer deletes
// the members that it did not hear of. So a sweep must never pass over a member: if it cannot go on
// it leaves a bookmark in the flow-out, and the next sweep of the same collection starts there.
#pragma once

#include <selvane/attrlog_out/Writers.h>

#include <optional>

namespace Inventory {

enum class SweepResult {
  /// Suspended or held off. The collection is still to be sent.
  Unfinished,
  /// It came to the end, but changes that it may have missed were deferred meanwhile.
  Outdated,
  Finished,
};

/// Where a sweep of the collection resumes. Without that, this begins the transaction.
std::optional<Kel::NboAttrLog::FlowOut::Bookmark> resumeOrBegin(StateAdapter& adapter,
                                                                Kel::AttributeId id);

/// With no flow-out there is no place for a bookmark, and so no transaction either.
template <Collection Row>
SweepResult sweepWithoutFlowOut(AdapterFor<Row>& adapter, Row const& row) {
  for (auto const& element : ownerOf<Row>(adapter).*row.field) {
    if (writeMember(adapter, row, element->name(), Row::memberOf(element.get())) ==
        Outcome::Deferred) {
      return SweepResult::Unfinished;
    }
  }
  return SweepResult::Finished;
}

template <Collection Row>
SweepResult sweep(AdapterFor<Row>& adapter, Row const& row) {
  // During the peer's first sync its end marker would delete there what has not come here yet, and
  // so it would while this end's own copy is not whole; and while the peer's own end marker is
  // applied, the collection is still being made to agree.
  if (firstSyncChanges(adapter) || adapter.owesSyncOfPartialCopy()) [[unlikely]] {
    if (auto const& flowOut = adapter.flowOut()) flowOut->waitForFirstSync();
    return SweepResult::Unfinished;
  }
  // Nor while another connection makes a child anew, which the collection lacks for a moment.
  if (isHeldOff(adapter) || adapter.defersAll() ||
      (!adapter.kel_bitSet().isActive() && adapter.handlingFlowInFor(row.id))) {
    return SweepResult::Unfinished;
  }
  if (isSilent(adapter)) return SweepResult::Finished;
  refuseIfReadOnly(adapter, row);
  Kel::Ptr<Kel::NboAttrLog::FlowOut> const flowOut = adapter.flowOut();
  if (!flowOut) return sweepWithoutFlowOut(adapter, row);

  using Iterator = ElementIteratorConst<typename Row::Element>;
  auto const& collection = ownerOf<Row>(adapter).*row.field;
  auto const bookmark = resumeOrBegin(adapter, row.id);
  bool const sweepAgain = bookmark && bookmark->sweepAgain;
  Iterator element = bookmark ? Iterator(collection, bookmark->key) : Iterator(collection);

  bool hasRoom = true;
  while (element && hasRoom) {
    Outcome const outcome =
        writeMember(adapter, row, element->name(), Row::memberOf(element.element().get()));
    if (outcome == Outcome::Deferred || flowOut->mustRetry()) break;
    hasRoom = adapter.continueFlowOut();
    element.advance();
  }
  if (element) {
    flowOut->bookmarkIs({{row.id, element.key(), sweepAgain}});
    return SweepResult::Unfinished;
  }

  if (!hasRoom || flowOut->attrId() == row.id) {
    adapter.sendTransactionMarker(row.id, TransactionType::End, 0);
  }
  // A member that changed while the sweep went on may lie behind it: the next sweep carries it.
  if (adapter.notesChanges() && !sweepAgain) {
    adapter.keptCollectionWrittenAt(row.id, adapter.nboAttrLogOut()->end());
  }
  return sweepAgain ? SweepResult::Outdated : SweepResult::Finished;
}

/// A sweep for which no flush is waiting. What it leaves undone is deferred like a change.
template <Collection Row>
bool sweepOrDefer(AdapterFor<Row>& adapter, Row const& row) {
  SweepResult const result = sweep(adapter, row);
  if (result != SweepResult::Finished) {
    scheduleFlowOut(adapter);
    if (auto const& flowOut = adapter.flowOut()) dirtyIs(*flowOut, row, true);
  }
  return result != SweepResult::Unfinished;
}

/// `kelInstantiateSerialize`.
template <class Entity>
void announceChildren(AdapterOf<Entity>& adapter) {
  adapter.Kel::StreamAdapter::kelInstantiateSerialize();
  // What has not come here yet would be deleted at the peer. The first sync announces them later.
  if (adapter.owesSyncOfPartialCopy()) return;
  forEachRow<Entity>([&]<class Row>(Row const& row) {
    if constexpr (Row::kind == Kind::OwnedSingleton) runWriter(adapter, row);
    if constexpr (Row::kind == Kind::OwnedCollection) sweepOrDefer(adapter, row);
  });
}

/// `freeResyncState`.
template <class Entity>
void forgetSweep(Kel::Ptr<Kel::NboAttrLog::FlowOut> const& flowOut) {
  if (flowOut && anyRow<Entity>([&]<class Row>(Row const& row) {
        return Collection<Row> && row.id == flowOut->attrId();
      })) {
    kelFlowOutBookmarkDeq(*flowOut);
  }
}

}  // namespace Inventory
