// How a state adapter writes what it deferred: in the order of the attribute numbers, as far as
// there is room, and from where it stopped the next time.
#pragma once

#include <selvane/attrlog_out/Sweep.h>

#include <algorithm>
#include <span>

namespace Inventory {

/// Clears the retry flag, and aborts the transactions that will not be ended.
void beginFlush(StateAdapter& adapter, Kel::NboAttrLog::FlowOut& flowOut);

/// Where the flush stops once it has visited the first of `ids`, which are what is left of its
/// level: the number to return, or nothing if it goes on.
std::optional<Kel::AttributeId> stopAfter(StateAdapter const& adapter,
                                          Kel::NboAttrLog::FlowOut& flowOut,
                                          std::span<Kel::AttributeId const> ids, bool isCollection,
                                          bool done);

/// Writes the attribute if it is dirty. False if its sweep is to be resumed.
template <Logged Row>
bool flushAttribute(AdapterFor<Row>& adapter, Kel::NboAttrLog::FlowOut& flowOut, Row const& row) {
  flowOut.attrIdIs(row.id);
  if (!dirtyWordOf<typename Row::Owner>(flowOut).bit(dirtyBitOf(row))) return true;
  if constexpr (Collection<Row>) {
    // An outdated collection waits for the next pass: under steady change, sweeping it again at
    // once would starve the attributes behind it.
    SweepResult const result = sweep(adapter, row);
    dirtyIs(flowOut, row, result != SweepResult::Finished);
    if (result == SweepResult::Outdated) flowOut.earnAnotherPass();
    return result != SweepResult::Unfinished;
  } else {
    runWriter(adapter, row);
    return true;
  }
}

/// `handleAttrFlowOut`.
template <class Entity, class Below>
Kel::AttributeId flush(AdapterOf<Entity>& adapter, Kel::AttributeId start) {
  constexpr std::span<Kel::AttributeId const> kIds = kLoggedIds<Entity>;

  Kel::Ptr<Kel::NboAttrLog::FlowOut> const flowOut = adapter.flowOut();
  StateAdapter::HandlingScheduledFlowOutAnchor const handling(adapter, flowOut != nullptr);
  if (!flowOut) return 0;
  // A relay's pass waits until its own copy is whole: it would send there what has not come yet.
  // It resumes where it stands, and 0 would end it; no attribute has that number.
  if (adapter.owesSyncOfPartialCopy()) [[unlikely]] {
    return std::max(start, Kel::AttributeId{1});
  }
  beginFlush(adapter, *flowOut);

  if (start < kIds.front()) {
    if (Kel::AttributeId const resumeAt = adapter.Below::handleAttrFlowOut(start)) return resumeAt;
    if (!adapter.continueFlowOut()) return kIds.front();
    start = kIds.front();
  }
  if (!std::binary_search(kIds.begin(), kIds.end(), start)) return 0;

  std::optional<Kel::AttributeId> stop;
  anyOwnRow<Entity>([&]<class Row>(Row const& row) {
    if constexpr (Logged<Row>) {
      if (row.id < start) return false;
      bool const done = flushAttribute(adapter, *flowOut, row);
      stop = stopAfter(adapter, *flowOut, kIds.subspan(dirtyBitOf(row)), Collection<Row>, done);
    }
    return stop.has_value();
  });
  return stop.value_or(0);
}

}  // namespace Inventory
